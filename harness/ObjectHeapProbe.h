#pragma once

#include "harness/CallTableOverride.h"
#include "harness/HeapProbe.h"

#include <atomic>
#include <cstddef>
#include <limits>

namespace com::VornDelvarine::test {

// Stands in for the framework's object heap while alive: counts the objects
// allocated and freed, can make object allocations fail, and tells the
// thread that set an observer of each block made and freed on it. Counts are
// atomic, since objects may be released on any thread. One is alive at a
// time.
class ObjectHeapProbe {
public:
    ObjectHeapProbe() noexcept;
    ~ObjectHeapProbe();
    ObjectHeapProbe(const ObjectHeapProbe&) = delete;
    ObjectHeapProbe& operator=(const ObjectHeapProbe&) = delete;

    // The object allocations numbered `first` onwards (0 is the next) fail.
    void failFrom(std::size_t first) noexcept { failFrom_ = allocations_ + first; }
    void stopFailing() noexcept { failFrom_ = noFailure; }

    std::size_t allocations() const noexcept { return allocations_; }
    std::size_t frees() const noexcept { return frees_; }

    // Sets this thread's observer of object blocks while alive.
    class ScopedObserver {
    public:
        explicit ScopedObserver(HeapObserver observer) noexcept;
        ~ScopedObserver();
        ScopedObserver(const ScopedObserver&) = delete;
        ScopedObserver& operator=(const ScopedObserver&) = delete;
    };

private:
    static constexpr std::size_t noFailure = std::numeric_limits<std::size_t>::max();

    static void* allocate(std::size_t size);
    static void deallocate(void* block);

    static inline ObjectHeapProbe* current_ = nullptr;

    std::atomic<std::size_t> allocations_{0};
    std::atomic<std::size_t> frees_{0};
    std::atomic<std::size_t> failFrom_{noFailure};
    ObjectHeapOverride heap_;
};

} // namespace com::VornDelvarine::test
