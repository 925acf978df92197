#pragma once

#include "harness/CallTableOverride.h"
#include "harness/CurrentFake.h"
#include "harness/HeapProbe.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <limits>
#include <mutex>

namespace kadrel::test {

// Stands in for the framework's object heap while alive: counts the objects
// allocated and freed, can make object allocations fail, and tells the
// thread that set an observer of each block made and freed on it. Counts are
// atomic, since objects may be released on any thread. One is alive at a
// time.
//
// It knows each block it gave out and has not taken back, and reports
// (UnexpectedCall.h) a free of any other block (one it never gave out, or one
// freed already), which it leaves alone, and any call after its end. A block
// it gave out may outlive it: the heap's own free takes it back then.
class ObjectHeapProbe : private CurrentFake<ObjectHeapProbe> {
public:
    ObjectHeapProbe() noexcept;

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
    friend CurrentFake<ObjectHeapProbe>;
    static constexpr char kind[] = "object heap probe";

    // Adds a block to those alive; false when the record is full.
    bool track(void* block) noexcept;
    // Takes one out; false when it is not among them.
    bool untrack(void* block) noexcept;

    // More objects than any test keeps alive at once.
    static constexpr std::size_t liveCapacity = 1024;

    std::mutex liveLock_;
    std::array<void*, liveCapacity> live_{};
    std::size_t liveCount_ = 0;
    std::atomic<std::size_t> allocations_{0};
    std::atomic<std::size_t> frees_{0};
    std::atomic<std::size_t> failFrom_{noFailure};
    ObjectHeapOverride heap_;
};

} // namespace kadrel::test
