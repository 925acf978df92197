#pragma once

#include <windows.h>

#include <system_error>

namespace kadrel::tools {

// A failed Windows call as an exception: `what` names the call, the code is
// the system's error.
[[noreturn]] inline void throwSystemError(DWORD error, const char* what) {
    throw std::system_error(static_cast<int>(error), std::system_category(), what);
}

// The same for the thread's last-error value, read before anything else can
// touch it.
[[noreturn]] inline void throwLastError(const char* what) {
    throwSystemError(::GetLastError(), what);
}

} // namespace kadrel::tools
