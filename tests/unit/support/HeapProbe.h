#pragma once

#include <cstddef>

namespace kadrel::test {

// The unit test programs replace the global allocation functions so that a
// test can count what is live on the C++ heap and make an allocation fail.

// Blocks handed out by the global operator new (all forms) and not yet given
// back.
std::ptrdiff_t liveHeapBlocks() noexcept;

// While alive, the allocations numbered `first` onwards (0 is the next one)
// on this thread fail: the throwing forms throw std::bad_alloc, the nothrow
// forms return null. Allocations on other threads are never failed.
class ScopedAllocationFailure {
public:
    explicit ScopedAllocationFailure(std::size_t first = 0) noexcept;
    ~ScopedAllocationFailure();
    ScopedAllocationFailure(const ScopedAllocationFailure&) = delete;
    ScopedAllocationFailure& operator=(const ScopedAllocationFailure&) = delete;

    // Allocations that were failed so far.
    std::size_t failures() const noexcept;
};

} // namespace kadrel::test
