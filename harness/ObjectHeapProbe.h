#pragma once

#include "harness/CallTableOverride.h"
#include "harness/HeapProbe.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace com::VornDelvarine::test {

// Stands in for the framework's object heap while alive: counts the objects
// allocated and freed, and can make object allocations fail. Counts are
// atomic, since objects may be released on any thread.
class ObjectHeapProbe {
public:
    ObjectHeapProbe() noexcept {
        allocations_ = 0;
        frees_ = 0;
        failFrom_ = noFailure;
        heap_.calls() = {&allocate, &deallocate};
    }

    // The object allocations numbered `first` onwards (0 is the next) fail.
    void failFrom(std::size_t first) noexcept { failFrom_ = allocations_ + first; }
    void stopFailing() noexcept { failFrom_ = noFailure; }

    std::size_t allocations() const noexcept { return allocations_; }
    std::size_t frees() const noexcept { return frees_; }

private:
    static constexpr std::size_t noFailure = std::numeric_limits<std::size_t>::max();

    static void* allocate(std::size_t size) {
        if (allocations_ >= failFrom_) {
            return nullptr;
        }
        ++allocations_;
        return std::malloc(size);
    }
    static void deallocate(void* block) {
        if (block != nullptr) {
            ++frees_;
        }
        std::free(block);
        ::SetLastError(lastErrorAfterFree);
    }

    static inline std::atomic<std::size_t> allocations_{0};
    static inline std::atomic<std::size_t> frees_{0};
    static inline std::atomic<std::size_t> failFrom_{noFailure};
    ObjectHeapOverride heap_;
};

} // namespace com::VornDelvarine::test
