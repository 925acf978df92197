#pragma once

#include <windows.h>

#include <system_error>

namespace kadrel::tools {

// A failed Windows call as an exception: `what` names the call (and then
// the system's text), the code is the system's error.
class CallFailure : public std::system_error {
public:
    CallFailure(DWORD error, const char* call)
        : std::system_error(static_cast<int>(error), std::system_category(), call), call_(call) {}

    // The call alone, as it was named.
    const char* call() const noexcept { return call_; }

private:
    const char* call_;
};

// Throws the failure of `what`, a name that lives as long as the program.
[[noreturn]] inline void throwSystemError(DWORD error, const char* what) {
    throw CallFailure(error, what);
}

// The same for the thread's last-error value, read before anything else can
// touch it.
[[noreturn]] inline void throwLastError(const char* what) {
    throwSystemError(::GetLastError(), what);
}

} // namespace kadrel::tools
