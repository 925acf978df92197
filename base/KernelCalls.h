#pragma once

#include <windows.h>

namespace com::VornDelvarine {

// The kernel services the library calls, reached through one table so that
// tests can stand in for outcomes that cannot be produced on demand (a pipe
// broken for a minute, a tick count wrapping past 2^32). It starts out set to
// the real functions; the library only reads it. Internal: nothing of it is
// exported from the DLL. The tools give their handles and the system's texts
// back through it too, with the library's owners (base/UniqueHandle.h); the
// rest of their kernel calls they make directly, and none of them is added
// here, which kadrel.dll would then import.
struct KernelCalls {
    decltype(&::CallNamedPipeW) callNamedPipe;
    decltype(&::CreateSemaphoreW) createSemaphore;
    decltype(&::WaitForSingleObject) waitForSingleObject;
    decltype(&::CloseHandle) closeHandle;
    decltype(&::GetTickCount) getTickCount;
    decltype(&::FormatMessageW) formatMessage;
    decltype(&::LocalFree) localFree;
};

// The table itself, at namespace scope and defined in base/KernelCalls.cpp:
// it is set to the real functions while the module loads, before DllMain or
// main runs, so that no first use has to initialise it. As a function-local
// static it would take a lock: clang reads the address of an imported
// function at run time, so the static gets a dynamic initialiser run under
// the C++ runtime's guard (__cxa_guard_acquire). No static object calls
// through it while it is being constructed: the order in which the objects
// of different sources are initialised is not fixed.
extern KernelCalls kernelCallTable;

// Inline, as every Windows call of the library goes through it: the table is
// then one load away rather than a call.
inline KernelCalls& kernelCalls() noexcept {
    return kernelCallTable;
}

} // namespace com::VornDelvarine
