#pragma once

#include <windows.h>

#include <optional>

namespace kadrel::tools {

// The maximum count of a semaphore (the handle needs SEMAPHORE_QUERY_STATE,
// which CreateSemaphoreW's gives), read with ntdll's NtQuerySemaphore: no
// Win32 call tells it, and only reading it can tell without a release,
// which would let a waiting caller in. Empty, with the thread's last-error
// value set, when it cannot be read.
std::optional<LONG> maximumCountOf(HANDLE semaphore) noexcept;

} // namespace kadrel::tools
