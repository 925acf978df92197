#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kadrel::bench {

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

// Every block allocated and freed on the calling thread while `call` runs.
// Other threads (the service's output reader) allocate at any time and are
// not counted. Only the library's code linked into this program can be seen:
// kadrel.dll has its own operator new and its own object heap.
CallAllocations allocationsDuring(const std::function<void()>& call);

// What an allocation must be for, known by its path and size.
struct ExpectedAllocation {
    HeapPath path;
    std::size_t size;
    std::string reason;
};

struct ExplainedAllocation {
    Allocation allocation;
    std::string reason; // "unexplained" when nothing expected matches
    bool explained;
};

// Pairs each allocation with the first expected one of the same path and
// size that is still free; each expectation explains one allocation.
std::vector<ExplainedAllocation> explain(const std::vector<Allocation>& made,
                                         std::vector<ExpectedAllocation> expected);

} // namespace kadrel::bench
