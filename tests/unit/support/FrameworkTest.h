#pragma once

#include "core/AllocationException.h"
#include "core/ObjectHeap.h"
#include "core/StackTrace.h"
#include "core/StackTraceManager.h"
#include "tests/unit/support/HeapProbe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <limits>

namespace kadrel::test {

// Stands in for the framework's object heap while alive: counts the objects
// allocated and freed, and can make object allocations fail. Counts are
// atomic, since objects may be released on any thread.
class ObjectHeapProbe {
public:
    ObjectHeapProbe() noexcept : saved_(com::VornDelvarine::objectHeap()) {
        allocations_ = 0;
        frees_ = 0;
        failFrom_ = noFailure;
        com::VornDelvarine::objectHeap() = {&allocate, &deallocate};
    }
    ~ObjectHeapProbe() { com::VornDelvarine::objectHeap() = saved_; }
    ObjectHeapProbe(const ObjectHeapProbe&) = delete;
    ObjectHeapProbe& operator=(const ObjectHeapProbe&) = delete;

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
    }

    static inline std::atomic<std::size_t> allocations_{0};
    static inline std::atomic<std::size_t> frees_{0};
    static inline std::atomic<std::size_t> failFrom_{noFailure};
    com::VornDelvarine::ObjectHeap saved_;
};

// What an AllocationException reported, taken without allocating, so that it
// can be captured while allocations are being failed and checked afterwards.
struct CaughtAllocation {
    bool thrown = false;
    std::uint32_t requestedSize = 0;
    const wchar_t* message = nullptr;
    com::VornDelvarine::StackTrace trace;

    const char* topName() const noexcept { return trace.names[trace.count - 1]; }
};

template <class Action>
CaughtAllocation catchAllocation(Action&& action) {
    CaughtAllocation caught;
    try {
        action();
    } catch (const com::VornDelvarine::IAllocationException& e) {
        caught.thrown = true;
        caught.requestedSize = e.getRequestedSize();
        caught.message = e.getMessage();
        caught.trace = *e.getStackTrace();
    }
    return caught;
}

// Every test of framework objects: a root trace to call with, and a check at
// the end that every object and heap block the test made is gone again,
// whichever path it took.
class FrameworkTest : public ::testing::Test {
protected:
    static constexpr char traceName[] = "kadrel::test::FrameworkTest";

    void TearDown() override {
        EXPECT_EQ(objects.allocations(), objects.frees()) << "framework objects left alive";
        EXPECT_EQ(liveHeapBlocks(), heapBlocksBefore) << "heap blocks left alive";
        EXPECT_EQ(rootTrace.count, 0u) << "trace entries left open";
    }

    ObjectHeapProbe objects;
    com::VornDelvarine::StackTrace rootTrace;
    com::VornDelvarine::StackTraceManager root{rootTrace};
    const std::ptrdiff_t heapBlocksBefore = settledHeapBlocks();

private:
    static std::ptrdiff_t settledHeapBlocks() {
        // GoogleTest keeps the storage of its per-thread SCOPED_TRACE stack from
        // the first use on: make that happen before counting.
        { SCOPED_TRACE(""); }
        return liveHeapBlocks();
    }
};

} // namespace kadrel::test
