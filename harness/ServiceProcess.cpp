#include "harness/ServiceProcess.h"

#include "harness/ChildProcess.h"
#include "harness/CommandLine.h"
#include "harness/ProgramFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>

namespace kadrel::test {
namespace {

constexpr DWORD readyWithinMs = 15000;
constexpr DWORD exitWithinMs = 10000;

std::wstring newStopEventName() {
    static std::atomic<unsigned> counter{0};
    return uniqueName(L"stop-" + std::to_wstring(++counter));
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(::GetLastError()) + ")");
}

} // namespace

ServiceProcess::ServiceProcess(const std::vector<std::wstring>& arguments, Lines keep,
                               std::chrono::seconds lifetime)
    : keep_(keep), stopEventName_(newStopEventName()) {
    stopEvent_.reset(::CreateEventW(nullptr, TRUE, FALSE, stopEventName_.c_str()));
    if (!stopEvent_) {
        fail("cannot create the service's stop event");
    }

    std::vector<std::wstring> all = {L"--stop-event", stopEventName_, L"--lifetime",
                                     std::to_wstring(lifetime.count())};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::wstring line = commandLine(programFolder() + L"kadrel-service.exe", all);

    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        fail("cannot create the service's output pipe");
    }
    com::VornDelvarine::UniqueHandle output(readEnd);
    com::VornDelvarine::UniqueHandle childOutput(writeEnd);
    ::SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0);

    process_ = startChild(std::move(line), childOutput.get(), childOutput.get());
    // The write end now lives in the service only: the reader sees the end
    // of the output when the service exits, also one that ends before it
    // is ready.
    childOutput.reset();
    reader_ = std::thread([this, out = std::move(output)]() mutable { readLines(std::move(out)); });

    if (!waitForLine("ready", readyWithinMs)) {
        std::string seen;
        for (const std::string& line : lines()) {
            seen += "\n  " + line;
        }
        stop();
        throw std::runtime_error("kadrel-service did not get ready; it wrote:" + seen);
    }
}

ServiceProcess::~ServiceProcess() {
    stop();
}

void ServiceProcess::stop() noexcept {
    if (process_) {
        ::SetEvent(stopEvent_.get());
        if (::WaitForSingleObject(process_.get(), exitWithinMs) != WAIT_OBJECT_0) {
            ::TerminateProcess(process_.get(), 1);
            ::WaitForSingleObject(process_.get(), exitWithinMs);
        }
        process_.reset();
    }
    if (reader_.joinable()) {
        reader_.join();
    }
}

void ServiceProcess::readLines(com::VornDelvarine::UniqueHandle output) {
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(output.get(), buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            const std::lock_guard<std::mutex> lock(mutex_);
            if (keep_ == Lines::kept || lines_.empty() || lines_.back() != "ready") {
                lines_.push_back(std::move(line));
                changed_.notify_all();
            }
        }
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    ended_ = true;
    changed_.notify_all();
}

std::optional<std::string> ServiceProcess::waitForLine(const std::string& prefix, DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<std::string> found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const auto line = std::find_if(lines_.begin(), lines_.end(), [&](const std::string& l) {
            return l.compare(0, prefix.size(), prefix) == 0;
        });
        if (line != lines_.end()) {
            found = *line;
        }
        return found.has_value() || ended_;
    });
    return found;
}

std::vector<std::string> ServiceProcess::waitForLines(const std::string& prefix, std::size_t count,
                                                      DWORD timeoutMs) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::vector<std::string> found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        found.clear();
        for (const std::string& line : lines_) {
            if (line.compare(0, prefix.size(), prefix) == 0) {
                found.push_back(line);
            }
        }
        return found.size() >= count || ended_;
    });
    return found;
}

std::vector<std::string> ServiceProcess::lines() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

} // namespace kadrel::test
