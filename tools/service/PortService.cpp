#include "tools/service/PortService.h"

#include "protocol/ServiceProtocol.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemText.h"
#include "tools/service/ClientText.h"
#include "tools/service/ErrorText.h"
#include "tools/service/SemaphoreLimit.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace kadrel::tools {
namespace {

using com::VornDelvarine::UniqueHandle;
using com::VornDelvarine::protocol::statusPipeName;
using com::VornDelvarine::protocol::uploadPipeName;
using com::VornDelvarine::protocol::UploadRequest;
using com::VornDelvarine::protocol::uploadRequestSize;
using com::VornDelvarine::protocol::uploadSemaphoreName;

// How long a connected caller may take over each step of an exchange.
constexpr DWORD exchangeStepMs = 5000;
// NOLINTNEXTLINE(cert-err58-cpp): only an empty heap at start-up throws, and then nothing could run
const Bytes refusedReply{'r', 'e', 'f', 'u', 's', 'e', 'd'};

std::string describe(const ClientText& text) {
    switch (text.kind) {
    case ClientText::Kind::none:
        return "null";
    case ClientText::Kind::refused:
        return "refused";
    default:
        return inAsciiQuotes(text.text);
    }
}

// The port's upload semaphore, made with a count of 0 and a maximum of 1, or
// opened. One that exists already is taken over only if it admits one
// caller at a time, as one that a waiting caller made does (the library
// makes it with a maximum of 1, and a service before this one may have
// left it with its count given out): another program's semaphore of the
// name with a higher maximum would let several uploads in at once.
//
// A name that no semaphore can have (a port name with a backslash names an
// object folder that does not exist: 3) leaves the port without one, as the
// library then calls the upload pipe without it: the pipes are served all
// the same, so that such a port can be tried, and the report warns.
UniqueHandle claimSemaphore(const std::wstring& port, Report& report) {
    const std::wstring name = uploadSemaphoreName(port);
    UniqueHandle semaphore(::CreateSemaphoreW(nullptr, 0, 1, name.c_str()));
    // Read first: making the message's strings may touch it.
    const DWORD error = ::GetLastError();
    if (!semaphore && error == ERROR_PATH_NOT_FOUND) {
        report.warning("the upload semaphore " + inQuotes(name) +
                       " cannot be made: " + errorText(error) + ": port " + inQuotes(port) +
                       " is served without it, as the library calls the upload pipe without "
                       "it, and its uploads are not admitted one at a time");
        return semaphore;
    }
    // CreateSemaphoreW asks for full access to one that exists: its access
    // rules may refuse that, and with it the reading of its maximum.
    if (!semaphore && error == ERROR_ACCESS_DENIED) {
        throw cannotMake("upload semaphore", name, error,
                         "it exists already and its maximum count cannot be checked: its "
                         "access rules refuse this program");
    }
    if (!semaphore) {
        throw cannotMakeKernelObject("upload semaphore", name, error);
    }
    if (error == ERROR_ALREADY_EXISTS) {
        const std::optional<LONG> maximum = maximumCountOf(semaphore.get());
        if (!maximum) {
            throw cannotMake("upload semaphore", name, ::GetLastError(),
                             "it exists already and its maximum count cannot be read");
        }
        if (*maximum != 1) {
            throw cannotMake("upload semaphore", name, error,
                             "it exists already with a maximum count of " +
                                 std::to_string(*maximum) +
                                 ", not 1: another program made it, and it would admit that "
                                 "many uploads at once");
        }
    }
    return semaphore;
}

UniqueHandle claimAdmitEvent(const std::wstring& name) {
    if (name.empty()) {
        return UniqueHandle();
    }
    UniqueHandle event(::CreateEventW(nullptr, FALSE, FALSE, name.c_str()));
    const DWORD error = ::GetLastError();
    if (!event) {
        throw cannotMakeKernelObject("admit event", name, error);
    }
    // An event that exists already may be a set manual-reset one, which
    // would admit every caller: the name must be new.
    if (error == ERROR_ALREADY_EXISTS) {
        throw cannotMake("admit event", name, error, "an event of that name exists already");
    }
    return event;
}

} // namespace

PortService::PortService(PortOptions options, DWORD instances, HANDLE stop, Report& report)
    : options_(std::move(options)), stop_(stop), report_(report),
      quotedPort_(inAsciiQuotes(options_.name)),
      admission_(claimSemaphore(options_.name, report_), options_.admitTimeoutMs),
      admitEvent_(claimAdmitEvent(options_.admitEvent)) {
    createInstances(uploadPipeName(options_.name), "upload pipe", instances, uploadPipes_);
    createInstances(statusPipeName(options_.name), "status pipe", instances, statusPipes_);
}

PortService::~PortService() {
    stopThreads();
}

void PortService::createInstances(const std::wstring& pipeName, const std::string& what,
                                  DWORD instances,
                                  std::vector<std::unique_ptr<PipeInstance>>& into) {
    for (DWORD i = 0; i < instances; ++i) {
        try {
            into.push_back(std::make_unique<PipeInstance>(pipeName, instances, i == 0, stop_));
        } catch (const std::system_error& failure) {
            const DWORD error = static_cast<DWORD>(failure.code().value());
            if (i > 0) {
                throw cannotMake(what, pipeName, error,
                                 "at instance " + std::to_string(i + 1) + " of " +
                                     std::to_string(instances));
            }
            // A first instance is refused for a pipe that exists (or, with
            // all its instances made, finds none free).
            const bool taken = error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY;
            throw cannotMake(what, pipeName, error,
                             taken ? "it exists already: another process serves this port" : "");
        }
    }
}

void PortService::start() {
    try {
        for (const auto& pipe : uploadPipes_) {
            threads_.emplace_back([this, instance = pipe.get()] { serve(*instance, true); });
        }
        for (const auto& pipe : statusPipes_) {
            threads_.emplace_back([this, instance = pipe.get()] { serve(*instance, false); });
        }
        if (admitEvent_) {
            threads_.emplace_back([this] { admitOnEvent(); });
        } else {
            threads_.emplace_back([this] {
                admission_.watch(stop_, [this] { report_.line("readmitted port=" + quotedPort_); });
            });
        }
    } catch (...) {
        stopThreads();
        throw;
    }
    if (!admitEvent_) {
        admission_.admit();
    }
}

void PortService::stopThreads() noexcept {
    ::SetEvent(stop_);
    for (std::thread& thread : threads_) {
        thread.join();
    }
    threads_.clear();
}

void PortService::serve(PipeInstance& pipe, bool upload) {
    for (;;) {
        switch (pipe.connect()) {
        case PipeInstance::Connection::stopping:
            return;
        case PipeInstance::Connection::failed:
            // A caller that left before it was seen; do not spin on it.
            pipe.disconnect();
            if (::WaitForSingleObject(stop_, 10) != WAIT_TIMEOUT) {
                return;
            }
            continue;
        case PipeInstance::Connection::caller:
            break;
        }
        if (upload) {
            admission_.requestArrived();
        }
        try {
            upload ? answerUpload(pipe) : answerStatus(pipe);
        } catch (const std::exception&) {
            // Out of memory over one caller's texts: that caller gets no answer.
            report_.line("failed exchange port=" + quotedPort_);
        }
        pipe.disconnect();
        if (upload && !admitEvent_) {
            admission_.admit();
        }
    }
}

void PortService::answerUpload(PipeInstance& pipe) {
    std::uint8_t request[64];
    IoResult got = pipe.read(request, sizeof(request), exchangeStepMs);
    if (got.status == IoResult::Status::moreData) {
        pipe.skipRestOfMessage(exchangeStepMs);
    } else if (got.status != IoResult::Status::done) {
        return;
    }
    const Bytes* reply = &refusedReply;
    if (got.status != IoResult::Status::done || got.bytes != uploadRequestSize) {
        report_.line("upload port=" + quotedPort_ + " refused request-size=" +
                     (got.status == IoResult::Status::done ? std::to_string(got.bytes)
                                                           : std::string(">64")));
    } else {
        UploadRequest addresses;
        std::memcpy(&addresses, request, sizeof(addresses));
        ULONG processId = 0;
        UniqueHandle process;
        if (::GetNamedPipeClientProcessId(pipe.get(), &processId)) {
            // Reading is all the service does in the caller's memory.
            process.reset(::OpenProcess(PROCESS_VM_READ, FALSE, processId));
        }
        const ClientText file = readClientText(process.get(), addresses.filePath);
        const ClientText parameter = readClientText(process.get(), addresses.uploadParameter);
        std::string note;
        if (file.kind != ClientText::Kind::refused && parameter.kind != ClientText::Kind::refused) {
            reply = &nextReply(options_.uploadReplies, uploadsServed_, note);
        }
        report_.line("upload port=" + quotedPort_ + " file=" + describe(file) +
                     " parameter=" + describe(parameter) + note);
    }
    if (pipe.write(reply->data(), static_cast<DWORD>(reply->size()), exchangeStepMs).status ==
        IoResult::Status::done) {
        pipe.waitForCallerToClose(exchangeStepMs);
    }
}

void PortService::answerStatus(PipeInstance& pipe) {
    Bytes request(512);
    const IoResult got =
        pipe.read(request.data(), static_cast<DWORD>(request.size()), exchangeStepMs);
    if (got.status == IoResult::Status::moreData) {
        pipe.skipRestOfMessage(exchangeStepMs);
    } else if (got.status != IoResult::Status::done) {
        return;
    }
    request.resize(got.bytes);
    std::string note;
    const Bytes& reply = nextReply(options_.statusReplies, statusesServed_, note);
    report_.line("status port=" + quotedPort_ + " request=" + inAsciiQuotes(request) +
                 (got.status == IoResult::Status::moreData ? " truncated" : "") + note);
    if (pipe.write(reply.data(), static_cast<DWORD>(reply.size()), exchangeStepMs).status ==
        IoResult::Status::done) {
        pipe.waitForCallerToClose(exchangeStepMs);
    }
}

void PortService::admitOnEvent() {
    const HANDLE events[] = {stop_, admitEvent_.get()};
    while (::WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        admission_.admit();
    }
}

const Bytes& PortService::nextReply(const std::vector<Bytes>& replies,
                                    std::atomic<std::size_t>& served, std::string& note) const {
    const std::size_t index = served++ % replies.size();
    if (replies.size() > 1) {
        note = " reply=" + std::to_string(index);
    }
    return replies[index];
}

} // namespace kadrel::tools
