#pragma once

#include "protocol/CallOutcome.h"

#include <windows.h>

namespace com::VornDelvarine::client {

using protocol::CallOutcome;

// The body of every exported function: runs `work`, which gives a
// CallOutcome, and reports it. Anything `work` throws is a failure inside
// the library, 0 and ERROR_ACCESS_DENIED; nothing leaves for the caller. The
// last-error value is set as the very last step, after everything `work`
// made has been released.
template <class Work>
BOOL runExported(Work work) noexcept {
    CallOutcome outcome{FALSE, ERROR_ACCESS_DENIED};
    try {
        outcome = work();
    } catch (...) {
        outcome = {FALSE, ERROR_ACCESS_DENIED};
    }
    ::SetLastError(outcome.lastError);
    return outcome.result;
}

// The outcome of a call to a wide twin, read as soon as it returns.
inline CallOutcome outcomeOf(BOOL result) noexcept {
    return {result, ::GetLastError()};
}

} // namespace com::VornDelvarine::client
