#pragma once

#include <windows.h>

#include <cstddef>

namespace kadrel::test {

// What a host process has left of the resources a DLL could leak, read
// directly from the system. Call them while no other thread of the process
// allocates or starts threads.

// The TLS slots TlsAlloc would still hand out, counted by taking them all
// and giving them back.
std::size_t freeTlsSlots();

// The bytes in use in every heap of the process, block by block.
std::size_t heapBytesInUse();

// The threads of the process.
std::size_t threadCount();

// The threads of the process that started in `module`'s own code: their
// start address lies in its image. A thread that the module has started for
// it elsewhere (a pool's work item, or the C runtime's _beginthreadex, whose
// threads start in the runtime's DLL) is not one of them.
std::size_t threadsStartedIn(HMODULE module);

} // namespace kadrel::test
