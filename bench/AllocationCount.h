#pragma once

#include "harness/CallBlocks.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kadrel::bench {

using test::Allocation;
using test::allocationsDuring;
using test::CallAllocations;
using test::HeapPath;
using test::nameOf;

// What an allocation must be for, known by its path and, where the bench
// can know it, its size: the size of a framework object is the library's
// own business, so such a block is known by its path and its place in the
// order of the call's blocks alone.
struct ExpectedAllocation {
    HeapPath path;
    std::optional<std::size_t> size;
    std::string reason;
};

struct ExplainedAllocation {
    Allocation allocation;
    std::string reason; // "unexplained" when nothing expected matches
    bool explained;
};

// Pairs each allocation, in the order they were made, with the first
// expected one of the same path (and size, where it is given) that is still
// free; each expectation explains one allocation.
std::vector<ExplainedAllocation> explain(const std::vector<Allocation>& made,
                                         std::vector<ExpectedAllocation> expected);

} // namespace kadrel::bench
