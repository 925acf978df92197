#include "tools/service/PipeInstance.h"

#include "tools/common/SystemError.h"

#include <system_error>

namespace kadrel::tools {
namespace {

constexpr DWORD bufferSize = 4096;
// What a caller that waits with NMPWAIT_USE_DEFAULT_WAIT waits for a free
// instance.
constexpr DWORD defaultCallerWaitMs = 5000;

DWORD instancesOf(HANDLE pipe) noexcept {
    DWORD instances = 0;
    ::GetNamedPipeHandleStateW(pipe, nullptr, &instances, nullptr, nullptr, nullptr, 0);
    return instances;
}

} // namespace

PipeInstance::PipeInstance(const std::wstring& name, DWORD maxInstances, bool first, HANDLE stop)
    : stop_(stop) {
    HANDLE pipe = ::CreateNamedPipeW(
        name.c_str(),
        PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
        maxInstances, bufferSize, bufferSize, defaultCallerWaitMs, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        throwLastError("CreateNamedPipeW");
    }
    pipe_.reset(pipe);
    // Wine 8 creates a "first" instance of a pipe that exists; the count of
    // instances tells, and the refusal is the one Windows gives.
    if (first && instancesOf(pipe) > 1) {
        throwSystemError(ERROR_ACCESS_DENIED, "CreateNamedPipeW");
    }
    ioDone_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!ioDone_) {
        throwLastError("CreateEventW");
    }
    overlapped_.hEvent = ioDone_.get();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the I/O call's BOOL, then the wait in ms
IoResult PipeInstance::complete(BOOL started, DWORD timeoutMs, bool endsOnStop) {
    if (!started) {
        const DWORD error = ::GetLastError();
        if (error != ERROR_IO_PENDING && error != ERROR_MORE_DATA) {
            return {IoResult::Status::failed, 0, error};
        }
    }
    const HANDLE events[] = {ioDone_.get(), stop_};
    const DWORD waited = ::WaitForMultipleObjects(endsOnStop ? 2 : 1, events, FALSE, timeoutMs);
    DWORD bytes = 0;
    if (waited != WAIT_OBJECT_0) {
        // The OVERLAPPED must not be reused until the cancelled operation ends.
        ::CancelIoEx(pipe_.get(), &overlapped_);
        ::GetOverlappedResult(pipe_.get(), &overlapped_, &bytes, TRUE);
        return {waited == WAIT_TIMEOUT ? IoResult::Status::timedOut : IoResult::Status::stopped, 0,
                0};
    }
    if (::GetOverlappedResult(pipe_.get(), &overlapped_, &bytes, FALSE)) {
        return {IoResult::Status::done, bytes, 0};
    }
    const DWORD error = ::GetLastError();
    return {error == ERROR_MORE_DATA ? IoResult::Status::moreData : IoResult::Status::failed, bytes,
            error};
}

PipeInstance::Connection PipeInstance::connect() {
    const BOOL connected = ::ConnectNamedPipe(pipe_.get(), &overlapped_);
    if (!connected && ::GetLastError() == ERROR_PIPE_CONNECTED) {
        return Connection::caller; // it came between the last disconnect and now
    }
    switch (complete(connected, INFINITE, true).status) {
    case IoResult::Status::done:
        return Connection::caller;
    case IoResult::Status::stopped:
        return Connection::stopping;
    default:
        return Connection::failed;
    }
}

IoResult PipeInstance::read(void* buffer, DWORD size, DWORD timeoutMs) {
    return complete(::ReadFile(pipe_.get(), buffer, size, nullptr, &overlapped_), timeoutMs, false);
}

IoResult PipeInstance::write(const void* bytes, DWORD size, DWORD timeoutMs) {
    return complete(::WriteFile(pipe_.get(), bytes, size, nullptr, &overlapped_), timeoutMs, false);
}

void PipeInstance::skipRestOfMessage(DWORD timeoutMs) {
    char rest[bufferSize];
    while (read(rest, sizeof(rest), timeoutMs).status == IoResult::Status::moreData) {
    }
}

void PipeInstance::waitForCallerToClose(DWORD timeoutMs) {
    // One deadline for the whole wait: a caller that keeps writing must not
    // keep the instance, or a stopping service, for longer.
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    char ignored[64];
    for (ULONGLONG now = ::GetTickCount64(); now < deadline; now = ::GetTickCount64()) {
        if (read(ignored, sizeof(ignored), static_cast<DWORD>(deadline - now)).status !=
            IoResult::Status::done) {
            return;
        }
    }
}

void PipeInstance::disconnect() noexcept {
    ::DisconnectNamedPipe(pipe_.get());
}

} // namespace kadrel::tools
