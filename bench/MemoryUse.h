#pragma once

#include <cstddef>

namespace kadrel::bench {

// The process's private (commit) bytes. Read from PagefileUsage, which is the
// same figure as PrivateUsage on Windows; Wine leaves PrivateUsage at 0.
std::size_t privateBytes() noexcept;

// The bytes in use in the C runtime's heap, which this program and
// kadrel.dll share (both take malloc from the one C runtime DLL). Walked
// block by block: call it while no other thread allocates.
std::size_t runtimeHeapBytesInUse() noexcept;

} // namespace kadrel::bench
