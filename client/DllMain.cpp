#include <windows.h>

// The statically linked C++ runtime keeps its exception state in emulated
// thread-local storage, whose key takes a TLS slot of the process the first
// time anything is thrown, and no part of the runtime ever gives it back. A
// host that loaded and unloaded the DLL once per job would lose one slot per
// job, until TlsAlloc failed for the whole process after about a thousand.
// Pinned on its first load, the DLL stays loaded until the process ends:
// FreeLibrary then only lowers the load count, the slot is taken once per
// process, and no thread that leaves later can run the runtime's per-thread
// clean-up from unmapped code.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        HMODULE pinned = nullptr;
        // A pin that failed would leave only the slot per load behind, so the
        // load goes on either way.
        ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                             reinterpret_cast<LPCWSTR>(instance), &pinned);
    }
    return TRUE;
}
