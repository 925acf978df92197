#pragma once

#include "protocol/CallOutcome.h"

#include <windows.h>

#include <utility>

namespace kadrel::tools {

// The last-error value set before a library call is observed, and wherever
// else a value must be shown to have been written: no Windows call or
// library path leaves it by chance.
inline constexpr DWORD lastErrorPoison = 0xDEADBEEF;

// Runs `call` (returning BOOL) with a poisoned last-error value and gives
// its result and the last-error value it left, so that a value the library
// failed to set cannot pass for one it set.
template <class Call>
com::VornDelvarine::protocol::CallOutcome observeCall(Call&& call) {
    ::SetLastError(lastErrorPoison);
    const BOOL result = std::forward<Call>(call)();
    return {result, ::GetLastError()};
}

} // namespace kadrel::tools
