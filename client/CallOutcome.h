#pragma once

#include <windows.h>

namespace com::VornDelvarine::client {

// What an exported function hands back: its result and the last-error value
// it leaves on the thread. Set together, on every path.
struct CallOutcome {
    BOOL result;
    DWORD lastError;
};

// Sets the thread's last-error value and gives the result; the very last step
// of every exported function, after everything it made has been released.
inline BOOL report(const CallOutcome& outcome) noexcept {
    ::SetLastError(outcome.lastError);
    return outcome.result;
}

} // namespace com::VornDelvarine::client
