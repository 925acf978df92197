#include "bench/MemoryUse.h"

#include <windows.h>

#include <malloc.h>
#include <psapi.h>

namespace kadrel::bench {

std::size_t privateBytes() noexcept {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof(counters));
    return counters.PagefileUsage;
}

std::size_t runtimeHeapBytesInUse() noexcept {
    _HEAPINFO entry{};
    std::size_t inUse = 0;
    while (::_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            inUse += entry._size;
        }
    }
    return inUse;
}

} // namespace kadrel::bench
