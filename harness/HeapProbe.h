#pragma once

#include <windows.h>

#include <cstddef>

namespace kadrel::test {

// Every block freed through the probe leaves this as the thread's last-error
// value, as a real heap may leave anything: a function that sets its
// last-error value before it frees what it made is caught out.
constexpr DWORD lastErrorAfterFree = 0xF4EEF4EE;

// The unit test programs and the benchmark replace the global allocation
// functions so that they can count what is live on the C++ heap, see each
// block a call makes, and make an allocation fail.

// Blocks handed out by the global operator new (all forms) and not yet given
// back, and their bytes as the C runtime heap counts them.
std::ptrdiff_t liveHeapBlocks() noexcept;
long long liveHeapBytes() noexcept;

// Told of each block of the global operator new made or freed on the thread
// that set it.
struct HeapObserver {
    void (*allocated)(std::size_t size) noexcept;
    void (*freed)() noexcept;
};

// Sets this thread's observer while alive.
class ScopedHeapObserver {
public:
    explicit ScopedHeapObserver(HeapObserver observer) noexcept;
    ~ScopedHeapObserver();
    ScopedHeapObserver(const ScopedHeapObserver&) = delete;
    ScopedHeapObserver& operator=(const ScopedHeapObserver&) = delete;
};

// While alive, this thread's blocks of the global operator new go straight to
// the C runtime's heap, as they do in a program without the probe (in
// kadrel.dll): not counted, observed or failed. For timing a call whose
// blocks are all freed before it returns; a block made before and freed
// meanwhile, or the other way round, would leave the counts wrong.
class ScopedPlainHeap {
public:
    ScopedPlainHeap() noexcept;
    ~ScopedPlainHeap();
    ScopedPlainHeap(const ScopedPlainHeap&) = delete;
    ScopedPlainHeap& operator=(const ScopedPlainHeap&) = delete;
};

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
