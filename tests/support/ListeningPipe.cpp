#include "tests/support/ListeningPipe.h"

#include <stdexcept>
#include <string>

namespace kadrel::test {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed, error " +
                             std::to_string(::GetLastError()));
}

} // namespace

ListeningPipe::ListeningPipe(const std::wstring& name) {
    const HANDLE pipe = ::CreateNamedPipeW(
        name.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
        fail("CreateNamedPipeW");
    }
    pipe_.reset(pipe);
    connectedEvent_.reset(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!connectedEvent_) {
        fail("CreateEventW");
    }
    overlapped_.hEvent = connectedEvent_.get();
    if (!::ConnectNamedPipe(pipe_.get(), &overlapped_)) {
        const DWORD error = ::GetLastError();
        connectedAtOnce_ = error == ERROR_PIPE_CONNECTED;
        if (error != ERROR_IO_PENDING && !connectedAtOnce_) {
            fail("ConnectNamedPipe");
        }
    }
}

ListeningPipe::~ListeningPipe() {
    // The pending connect must end before the OVERLAPPED goes away.
    DWORD ignored = 0;
    ::CancelIoEx(pipe_.get(), &overlapped_);
    ::GetOverlappedResult(pipe_.get(), &overlapped_, &ignored, TRUE);
}

bool ListeningPipe::connected() const noexcept {
    return connectedAtOnce_ || ::WaitForSingleObject(connectedEvent_.get(), 0) == WAIT_OBJECT_0;
}

} // namespace kadrel::test
