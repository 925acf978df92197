#pragma once

#include <cstddef>

namespace com::VornDelvarine::test {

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

} // namespace com::VornDelvarine::test
