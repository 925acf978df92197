// The service's code serving in process: how it ends and says why, and which
// upload semaphore of its port's name it takes over.
#include "tests/tools/service/ServiceRun.h"

#include "base/UniqueHandle.h"
#include "tests/support/ExpectedProtocol.h"
#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {
namespace {

namespace protocol = kadrel::test::protocol;
using kadrel::test::argumentVector;
using namespace std::chrono_literals;
using com::VornDelvarine::UniqueHandle;

std::string lastLine(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    return lines.empty() ? std::string() : lines.back();
}

// What the service said, and when it said it was ready: its serving starts
// then.
class ReadyStampedConsole final : public Console {
public:
    void out(std::string_view text) override {
        if (text == "ready\n") {
            readyAt_ = std::chrono::steady_clock::now();
        }
        said_.out(text);
    }
    void err(std::string_view text) override { said_.err(text); }

    std::chrono::steady_clock::time_point readyAt() const noexcept { return readyAt_; }
    const CapturedConsole& said() const noexcept { return said_; }

private:
    std::chrono::steady_clock::time_point readyAt_{};
    CapturedConsole said_;
};

// A lifetime of a fraction of a second is served as such: not cut to 0 s,
// which ends the service as soon as it is ready, nor to 1 s. The bounds
// leave a loaded machine most of the difference.
TEST(Serving, EndsAtTheEndOfItsLifetimeAndSaysSo) {
    ReadyStampedConsole console;
    const std::vector<std::wstring> arguments = {L"--lifetime", L"0.2", L"--port",
                                                 uniqueName(L"lived")};
    const std::vector<const wchar_t*> argv = argumentVector(L"kadrel-service", arguments);
    const int exitCode = runService(static_cast<int>(argv.size()), argv.data(), console);
    const auto served = std::chrono::steady_clock::now() - console.readyAt();

    const std::string said = console.said().output();
    EXPECT_EQ(exitCode, 0) << console.said().errors();
    ASSERT_EQ(said.rfind("ready\n", 0), 0u) << said;
    EXPECT_EQ(lastLine(said), "stopped: lifetime of 0.2 s reached");
    EXPECT_GE(served, 150ms);
    EXPECT_LT(served, 900ms);
}

// A stop event that its maker set before the service started, for a service
// before it, is reset: a stop is asked for once the service is ready.
TEST(Serving, EndsWhenItsStopEventIsSetAndSaysSo) {
    const std::wstring stopName = uniqueName(L"stopping");
    const UniqueHandle stop(::CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
    ASSERT_TRUE(stop);
    ASSERT_TRUE(::SetEvent(stop.get()));
    const auto console = std::make_shared<CapturedConsole>();
    auto serving = std::async(std::launch::async, [&] {
        return runServiceWith({L"--stop-event", stopName, L"--port", uniqueName(L"stopped")},
                              *console);
    });
    for (int i = 0; i < 500 && console->output().empty(); ++i) {
        ::Sleep(10);
    }
    ASSERT_EQ(console->output(), "ready\n");
    EXPECT_EQ(serving.wait_for(300ms), std::future_status::timeout) << console->output();
    ::SetEvent(stop.get());
    ASSERT_EQ(serving.wait_for(10s), std::future_status::ready);
    const ToolRun served = serving.get();
    EXPECT_EQ(served.exitCode, 0u);
    EXPECT_EQ(lastLine(served.out), "stopped: stop event set");
}

// The service refused the upload semaphore `name` before it served
// anything: it names it with the error, its text (the system's own words)
// and why.
void expectSemaphoreRefused(const ToolRun& served, const std::wstring& name, DWORD error,
                            const std::string& why) {
    EXPECT_EQ(served.exitCode, 1);
    EXPECT_EQ(served.out, "");
    EXPECT_EQ(served.err, "kadrel-service: cannot make the upload semaphore \"" + utf8(name) +
                              "\": " + errorText(error) + ": " + why + "\n");
}

// A semaphore of the port's name that admits one caller at a time, as a
// waiting caller makes it, is taken over; one that would admit more is
// refused before anything is served.
TEST(Serving, TakesOverOnlyAnUploadSemaphoreThatAdmitsOneCallerAtATime) {
    const struct {
        LONG count;
        LONG maximum;
        bool taken;
    } cases[] = {{0, 1, true}, {1, 1, true}, {1000, 1000, false}, {0, 2, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE("count " + std::to_string(row.count) + ", maximum " +
                     std::to_string(row.maximum));
        const std::wstring port = uniqueName(L"squatted");
        const std::wstring name = protocol::uploadSemaphoreName(port);
        const UniqueHandle made(::CreateSemaphoreW(nullptr, row.count, row.maximum, name.c_str()));
        ASSERT_TRUE(made);
        const ToolRun served = runServiceWith({L"--lifetime", L"0.1", L"--port", port});
        if (row.taken) {
            EXPECT_EQ(served.exitCode, 0u) << served.err;
            EXPECT_EQ(served.out.rfind("ready\n", 0), 0u) << served.out;
        } else {
            expectSemaphoreRefused(served, name, ERROR_ALREADY_EXISTS,
                                   "it exists already with a maximum count of " +
                                       std::to_string(row.maximum) +
                                       ", not 1: another program made it, and it would admit "
                                       "that many uploads at once");
        }
    }
}

// One whose access rules refuse this program (here an empty list: nobody
// may do anything with it) cannot be checked, and the refusal says so.
TEST(Serving, RefusesAnUploadSemaphoreThatItCannotCheck) {
    const std::wstring port = uniqueName(L"guarded");
    const std::wstring name = protocol::uploadSemaphoreName(port);
    ACL emptyList{};
    ASSERT_TRUE(::InitializeAcl(&emptyList, sizeof(emptyList), ACL_REVISION));
    SECURITY_DESCRIPTOR descriptor{};
    ASSERT_TRUE(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(::SetSecurityDescriptorDacl(&descriptor, TRUE, &emptyList, FALSE));
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};
    const UniqueHandle made(::CreateSemaphoreW(&attributes, 0, 1, name.c_str()));
    ASSERT_TRUE(made);

    const ToolRun served = runServiceWith({L"--lifetime", L"0.1", L"--port", port});
    expectSemaphoreRefused(served, name, ERROR_ACCESS_DENIED,
                           "it exists already and its maximum count cannot be checked: its "
                           "access rules refuse this program");
}

// A port name with a backslash gives a semaphore name that no semaphore can
// have: the library calls the upload pipe without one, and the service
// serves the pipes without one, saying so.
TEST(Serving, ServesAPortWhoseSemaphoreCannotBeMadeWithoutItAndWarns) {
    const std::wstring port = uniqueName(L"back\\slash");
    const std::wstring stopName = uniqueName(L"stop-back-slash");
    const UniqueHandle stop(::CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
    ASSERT_TRUE(stop);
    const auto console = std::make_shared<CapturedConsole>();
    auto serving = std::async(std::launch::async, [&] {
        return runServiceWith({L"--stop-event", stopName, L"--port", port}, *console);
    });
    for (int i = 0; i < 500 && console->output().empty(); ++i) {
        ::Sleep(10);
    }
    EXPECT_EQ(console->output(), "ready\n") << console->errors();
    EXPECT_EQ(console->errors(),
              "kadrel-service: warning: the upload semaphore \"" +
                  utf8(protocol::uploadSemaphoreName(port)) + "\" cannot be made: " +
                  errorText(ERROR_PATH_NOT_FOUND) + ": port \"" + utf8(port) +
                  "\" is served without it, as the library calls the upload pipe without it, "
                  "and its uploads are not admitted one at a time\n");
    // Both pipes answer; the upload request's null texts are reported as such.
    std::uint8_t request[16] = {};
    std::uint8_t reply[256];
    DWORD got = 0;
    EXPECT_TRUE(::CallNamedPipeW(protocol::statusPipeName(port).data(), request, 1, reply,
                                 sizeof(reply), &got, 2000))
        << ::GetLastError();
    EXPECT_EQ(got, 192u);
    EXPECT_TRUE(::CallNamedPipeW(protocol::uploadPipeName(port).data(), request, sizeof(request),
                                 reply, sizeof(reply), &got, 2000))
        << ::GetLastError();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply), got), "finish");

    ::SetEvent(stop.get());
    ASSERT_EQ(serving.wait_for(10s), std::future_status::ready);
    const ToolRun served = serving.get();
    EXPECT_EQ(served.exitCode, 0u);
    EXPECT_EQ(lastLine(served.out), "stopped: stop event set");
}

} // namespace
} // namespace kadrel::tools
