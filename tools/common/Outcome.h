#pragma once

#include <windows.h>

#include <ostream>
#include <utility>

namespace kadrel::tools {

// What a library call reported: its result and the last-error value it left.
struct Outcome {
    BOOL result;
    DWORD error;

    bool operator==(const Outcome& other) const noexcept {
        return result == other.result && error == other.error;
    }
    bool operator!=(const Outcome& other) const noexcept { return !(*this == other); }
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << o.result << "/" << o.error;
    }
};

// Runs `call` (returning BOOL) with a poisoned last-error value, so that a
// value the library failed to set cannot pass for one it set.
template <class Call>
Outcome outcomeOf(Call&& call) {
    ::SetLastError(0xDEADBEEF);
    const BOOL result = std::forward<Call>(call)();
    return {result, ::GetLastError()};
}

} // namespace kadrel::tools
