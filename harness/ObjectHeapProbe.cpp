#include "harness/ObjectHeapProbe.h"

#include <cstdlib>

namespace com::VornDelvarine::test {
namespace {

thread_local HeapObserver observer{nullptr, nullptr};

} // namespace

ObjectHeapProbe::ObjectHeapProbe() noexcept {
    current_ = this;
    heap_.calls() = {&allocate, &deallocate};
}

ObjectHeapProbe::~ObjectHeapProbe() {
    current_ = nullptr;
}

void* ObjectHeapProbe::allocate(std::size_t size) {
    ObjectHeapProbe& probe = *current_;
    if (probe.allocations_ >= probe.failFrom_) {
        return nullptr;
    }
    void* const block = std::malloc(size);
    if (block != nullptr) {
        ++probe.allocations_;
        if (observer.allocated != nullptr) {
            observer.allocated(size);
        }
    }
    return block;
}

void ObjectHeapProbe::deallocate(void* block) {
    if (block != nullptr) {
        ++current_->frees_;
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

} // namespace com::VornDelvarine::test
