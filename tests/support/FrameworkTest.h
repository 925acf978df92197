#pragma once

#include "core/AllocationException.h"
#include "core/StackTrace.h"
#include "core/StackTraceManager.h"
#include "harness/HeapProbe.h"
#include "harness/ObjectHeapProbe.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

namespace kadrel::test {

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
