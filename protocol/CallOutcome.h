#pragma once

#include <windows.h>

#include <iosfwd>

namespace com::VornDelvarine::protocol {

// What one of the library's exported calls reports: its result and the
// last-error value it leaves on the thread. The library hands it back; the
// tools, the tests and the benchmark observe it.
struct CallOutcome {
    BOOL result;
    DWORD lastError;
};

constexpr bool operator==(const CallOutcome& left, const CallOutcome& right) noexcept {
    return left.result == right.result && left.lastError == right.lastError;
}

constexpr bool operator!=(const CallOutcome& left, const CallOutcome& right) noexcept {
    return !(left == right);
}

// "result/last error", for messages. A template, so that only code that
// prints it needs <ostream>.
template <class Char, class Traits>
std::basic_ostream<Char, Traits>& operator<<(std::basic_ostream<Char, Traits>& out,
                                             const CallOutcome& outcome) {
    return out << outcome.result << '/' << outcome.lastError;
}

} // namespace com::VornDelvarine::protocol
