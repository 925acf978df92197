#include "harness/HeapProbe.h"

#include "harness/UnexpectedCall.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::ptrdiff_t> liveBlocks{0};
std::atomic<long long> liveBytes{0};
thread_local kadrel::test::HeapObserver observer{nullptr, nullptr};

struct FailurePlan {
    bool active = false;
    std::size_t countdown = 0;
    std::size_t failures = 0;
};
thread_local FailurePlan plan;
// While set, this thread's blocks go straight to the C runtime's heap.
thread_local bool plain = false;

// So are the blocks of a fake's report: a report must be made, and seen, even
// while a test fails every allocation, and its blocks are not the call's.
bool plainNow() noexcept {
    return plain || kadrel::test::reportingUnexpectedCall();
}

// With a countdown of 2, two allocations succeed, then the third and each later one fails and is
// counted until the plan ends.
bool shouldFail() noexcept {
    if (!plan.active) {
        return false;
    }
    if (plan.countdown > 0) {
        --plan.countdown;
        return false;
    }
    ++plan.failures;
    return true;
}

void* allocate(std::size_t size) noexcept {
    if (plainNow()) {
        return std::malloc(size == 0 ? 1 : size);
    }
    if (shouldFail()) {
        return nullptr;
    }
    // operator new(0) must still give a unique block.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        ++liveBlocks;
        liveBytes += static_cast<long long>(::_msize(block));
        if (observer.allocated != nullptr) {
            observer.allocated(size);
        }
    }
    return block;
}

void deallocate(void* block) noexcept {
    if (plainNow()) {
        std::free(block);
        return;
    }
    if (block != nullptr) {
        --liveBlocks;
        liveBytes -= static_cast<long long>(::_msize(block));
        if (observer.freed != nullptr) {
            observer.freed();
        }
        std::free(block);
        ::SetLastError(kadrel::test::lastErrorAfterFree);
    }
}

void* allocateOrThrow(std::size_t size) {
    void* block = allocate(size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

} // namespace

void* operator new(std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size);
}
void operator delete(void* block) noexcept {
    deallocate(block);
}
void operator delete[](void* block) noexcept {
    deallocate(block);
}
void operator delete(void* block, std::size_t) noexcept {
    deallocate(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    deallocate(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    deallocate(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    deallocate(block);
}

namespace kadrel::test {

std::ptrdiff_t liveHeapBlocks() noexcept {
    return liveBlocks.load();
}

long long liveHeapBytes() noexcept {
    return liveBytes.load();
}

ScopedHeapObserver::ScopedHeapObserver(HeapObserver newObserver) noexcept {
    observer = newObserver;
}

ScopedHeapObserver::~ScopedHeapObserver() {
    // Clears the observer and does not restore an earlier one, so these scopes do not nest.
    observer = {nullptr, nullptr};
}

ScopedPlainHeap::ScopedPlainHeap() noexcept {
    plain = true;
}

ScopedPlainHeap::~ScopedPlainHeap() {
    plain = false;
}

ScopedAllocationFailure::ScopedAllocationFailure(std::size_t first) noexcept {
    plan = FailurePlan{true, first, 0};
}

ScopedAllocationFailure::~ScopedAllocationFailure() {
    // The failure count is left as it is; the next plan starts it again at 0.
    plan.active = false;
}

std::size_t ScopedAllocationFailure::failures() const noexcept {
    return plan.failures;
}

} // namespace kadrel::test
