#pragma once

#include "base/UniqueHandle.h"

#include <windows.h>

#include <string>

namespace kadrel::tools {

struct IoResult {
    enum class Status { done, moreData, failed, timedOut, stopped } status;
    DWORD bytes = 0;
    DWORD error = 0;
};

// One server instance of a message-mode named pipe, driven with overlapped
// I/O. The wait for a caller ends when the service's stop event is set; an
// exchange already begun is finished first, so that a stopping service never
// drops an answer half given. Every wait for a caller's bytes is bounded: a
// caller that misbehaves costs an instance some seconds, never the service.
class PipeInstance {
public:
    // Throws std::system_error when the instance cannot be created. The
    // first instance of a pipe claims its name: it fails with
    // ERROR_ACCESS_DENIED when another process has an instance already.
    PipeInstance(const std::wstring& name, DWORD maxInstances, bool first, HANDLE stop);

    HANDLE get() const noexcept { return pipe_.get(); }

    enum class Connection { caller, failed, stopping };
    // Waits for a caller.
    Connection connect();
    IoResult read(void* buffer, DWORD size, DWORD timeoutMs);
    IoResult write(const void* bytes, DWORD size, DWORD timeoutMs);
    // Reads and drops the rest of a message longer than the buffer given to read.
    void skipRestOfMessage(DWORD timeoutMs);
    // Lets the caller read the reply before the instance is disconnected: the
    // wait ends when the caller closes its end, or after `timeoutMs` in all.
    void waitForCallerToClose(DWORD timeoutMs);
    void disconnect() noexcept;

private:
    IoResult complete(BOOL started, DWORD timeoutMs, bool endsOnStop);

    com::VornDelvarine::UniqueHandle pipe_;
    com::VornDelvarine::UniqueHandle ioDone_;
    HANDLE stop_;
    OVERLAPPED overlapped_{};
};

} // namespace kadrel::tools
