#include "harness/ObjectHeapProbe.h"

#include "harness/UnexpectedCall.h"

#include <algorithm>
#include <cstdlib>

namespace kadrel::test {
namespace {

thread_local HeapObserver observer{nullptr, nullptr};

} // namespace

ObjectHeapProbe::ObjectHeapProbe() noexcept {
    heap_.calls() = {&allocate, &deallocate};
}

bool ObjectHeapProbe::track(void* block) noexcept {
    const std::lock_guard<std::mutex> lock(liveLock_);
    if (liveCount_ == live_.size()) {
        return false;
    }
    live_[liveCount_++] = block;
    return true;
}

bool ObjectHeapProbe::untrack(void* block) noexcept {
    const std::lock_guard<std::mutex> lock(liveLock_);
    const auto end = live_.begin() + static_cast<std::ptrdiff_t>(liveCount_);
    const auto found = std::find(live_.begin(), end, block);
    if (found == end) {
        return false;
    }
    *found = live_[--liveCount_];
    return true;
}

void* ObjectHeapProbe::allocate(std::size_t size) {
    ObjectHeapProbe* const probe = alive("the object heap's allocate");
    if (probe == nullptr || probe->allocations_ >= probe->failFrom_) {
        return nullptr;
    }
    void* const block = std::malloc(size);
    if (block == nullptr) {
        return nullptr;
    }
    if (!probe->track(block)) {
        std::free(block);
        reportUnexpectedCall("an object of %lu bytes while %lu are alive, more than the object "
                             "heap probe can keep track of",
                             static_cast<unsigned long>(size),
                             static_cast<unsigned long>(liveCapacity));
        return nullptr;
    }
    ++probe->allocations_;
    if (observer.allocated != nullptr) {
        observer.allocated(size);
    }
    return block;
}

void ObjectHeapProbe::deallocate(void* block) {
    ObjectHeapProbe* const probe = alive("the object heap's deallocate");
    if (probe == nullptr) {
        return;
    }
    if (block != nullptr) {
        if (!probe->untrack(block)) {
            // Left alone: freed already, or no block of this heap at all.
            reportUnexpectedCall("object block %p freed: not a block the object heap probe gave "
                                 "out, or one freed already",
                                 block);
            return;
        }
        ++probe->frees_;
        if (observer.freed != nullptr) {
            observer.freed();
        }
    }
    std::free(block);
    // As a real heap may leave anything.
    ::SetLastError(lastErrorAfterFree);
}

ObjectHeapProbe::ScopedObserver::ScopedObserver(HeapObserver newObserver) noexcept {
    observer = newObserver;
}

ObjectHeapProbe::ScopedObserver::~ScopedObserver() {
    observer = {nullptr, nullptr};
}

} // namespace kadrel::test
