#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace kadrel::test {

// Where a block came from: the framework's object heap (core/ObjectHeap.h),
// or the global operator new of this program, which the library's linked code
// uses for its strings and record blocks.
enum class HeapPath { objectHeap, operatorNew };

const char* nameOf(HeapPath path) noexcept;

struct Allocation {
    HeapPath path;
    std::size_t size; // as requested, not as the heap rounded it
};

struct CallAllocations {
    std::vector<Allocation> made;
    std::size_t freed = 0;
    // More blocks than the record holds: the count above is then too low.
    bool overflowed = false;
};

// Every block allocated and freed on the calling thread while `call` runs,
// seen through the object-heap probe, which it sets for the call, and the
// heap probe, which the program must link. Other threads (a service's output
// reader) allocate at any time and are not counted. Only the library's code
// linked into the program can be seen: kadrel.dll has its own operator new
// and its own object heap.
CallAllocations allocationsDuring(const std::function<void()>& call);

} // namespace kadrel::test
