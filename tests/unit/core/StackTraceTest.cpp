#include "core/OutOfBoundsException.h"
#include "core/StackTrace.h"
#include "core/StackTraceManager.h"
#include "harness/HeapProbe.h"
#include "harness/Poison.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kadrel::test {
namespace {

using com::VornDelvarine::OutOfBoundsException;
using com::VornDelvarine::StackTrace;
using com::VornDelvarine::StackTraceManager;

constexpr char statusQuery[] = "GetVornPrinterStatusW";
// The same text at another address: a different trace name.
constexpr char statusQueryElsewhere[] = "GetVornPrinterStatusW";
constexpr char setSize[] = "com::VornDelvarine::MemoryBuffer::setSize";

TEST(StackTraceManager, PushStoresTheEntryAndPopRemovesIt) {
    StackTrace trace;
    EXPECT_EQ(trace.count, 0u);
    {
        StackTraceManager entry(&trace, statusQuery, 42);
        ASSERT_EQ(trace.count, 1u);
        EXPECT_EQ(trace.names[0], statusQuery);
        EXPECT_EQ(trace.lines[0], 42u);
    }
    EXPECT_EQ(trace.count, 0u);
}

// Each row is tried on an empty trace and on one that the statement's first
// temporary fills exactly, as the 50th entry: a full trace still has its top
// entry to compare with, and a repeat there is not counted.
TEST(StackTraceManager, RepeatsOnlyTheSameNamePointerAtTheSameLine) {
    static const struct {
        const char* name;
        std::uint32_t line;
        std::uint32_t countWhileOpen;
    } cases[] = {
        {statusQuery, 42, 1},          // the statement's second temporary
        {statusQuery, 43, 2},          // same function, another statement
        {setSize, 42, 2},              // another function at the same line
        {statusQueryElsewhere, 42, 2}, // equal text is not the same name
    };
    for (const std::uint32_t below : {0u, StackTrace::capacity - 1}) {
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE("case " + std::to_string(i) + ", " + std::to_string(below) +
                         " entries below");
            StackTrace trace;
            std::vector<std::unique_ptr<StackTraceManager>> deeper;
            for (std::uint32_t line = 1; line <= below; ++line) {
                deeper.push_back(std::make_unique<StackTraceManager>(&trace, setSize, 1000 + line));
            }
            {
                StackTraceManager first(&trace, statusQuery, 42);
                {
                    StackTraceManager second(&trace, cases[i].name, cases[i].line);
                    EXPECT_EQ(trace.count, below + cases[i].countWhileOpen);
                    EXPECT_EQ(trace.names[below], statusQuery);
                    EXPECT_EQ(trace.lines[below], 42u);
                    if (cases[i].countWhileOpen == 2 && below + 1 < StackTrace::capacity) {
                        EXPECT_EQ(trace.names[below + 1], cases[i].name);
                        EXPECT_EQ(trace.lines[below + 1], cases[i].line);
                    }
                }
                EXPECT_EQ(trace.count, below + 1);
            }
            EXPECT_EQ(trace.count, below);
        }
    }
}

TEST(StackTraceManager, PushesBeyondFiftyAreCountedNotStored) {
    StackTrace trace;
    std::vector<std::unique_ptr<StackTraceManager>> open;
    for (std::uint32_t line = 1; line <= 50; ++line) {
        open.push_back(std::make_unique<StackTraceManager>(&trace, statusQuery, line));
    }
    ASSERT_EQ(trace.count, 50u);

    open.push_back(std::make_unique<StackTraceManager>(&trace, setSize, 51));
    EXPECT_EQ(trace.count, 51u);
    // With no top entry stored, the repeat of entry 50's name and line is a
    // push too, and so is popped.
    open.push_back(std::make_unique<StackTraceManager>(&trace, statusQuery, 50));
    EXPECT_EQ(trace.count, 52u);
    for (std::uint32_t i = 0; i < 50; ++i) {
        EXPECT_EQ(trace.names[i], statusQuery) << i;
        EXPECT_EQ(trace.lines[i], i + 1) << i;
    }

    // A copy holds the full count and the 50 stored entries.
    const OutOfBoundsException copy(&trace, 1, 2, L"", false);
    EXPECT_EQ(copy.getStackTrace()->count, 52u);
    EXPECT_EQ(copy.getStackTrace()->names[49], statusQuery);
    EXPECT_EQ(copy.getStackTrace()->lines[49], 50u);

    open.pop_back();
    open.pop_back();
    EXPECT_EQ(trace.count, 50u);
    open.clear();
    EXPECT_EQ(trace.count, 0u);
}

TEST(StackTraceManager, CopyTakesExactlyTheOpenEntries) {
    StackTrace trace;
    {
        // Entries left behind by a deeper chain that has ended.
        StackTraceManager a(&trace, statusQuery, 1);
        StackTraceManager b(&trace, setSize, 2);
        StackTraceManager c(&trace, statusQuery, 3);
        StackTraceManager d(&trace, setSize, 4);
    }
    StackTraceManager a(&trace, setSize, 10);
    StackTraceManager b(&trace, statusQuery, 20);
    StackTraceManager c(&trace, setSize, 30);

    StackTrace copy;
    copy.names[3] = statusQueryElsewhere;
    copy.lines[3] = lastErrorPoison;
    copy = trace;
    EXPECT_EQ(copy.count, 3u);
    const char* const names[] = {setSize, statusQuery, setSize};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(copy.names[i], names[i]) << i;
        EXPECT_EQ(copy.lines[i], (i + 1) * 10) << i;
    }
    // The stale fourth slot of the source is not carried over.
    EXPECT_EQ(copy.names[3], statusQueryElsewhere);
    EXPECT_EQ(copy.lines[3], lastErrorPoison);
}

TEST(StackTraceManager, RootOverTheCallersTraceNeitherPushesNorDeletes) {
    StackTrace trace;
    {
        StackTraceManager outer(&trace, statusQuery, 7);
        {
            StackTraceManager root(trace);
            EXPECT_EQ(root.getStackTrace(), &trace);
            EXPECT_EQ(trace.count, 1u);
        }
        EXPECT_EQ(trace.count, 1u);
    }
    EXPECT_EQ(trace.count, 0u);
}

TEST(StackTraceManager, RootOverANewTraceDeletesItWhenItEnds) {
    const auto before = liveHeapBlocks();
    {
        StackTraceManager root;
        EXPECT_EQ(liveHeapBlocks(), before + 1);
        EXPECT_EQ(root.getStackTrace()->count, 0u);
        StackTraceManager entry(root.getStackTrace(), statusQuery, 3);
        EXPECT_EQ(root.getStackTrace()->count, 1u);
    }
    EXPECT_EQ(liveHeapBlocks(), before);
}

TEST(StackTraceManager, RootOverANewTraceFailsWithTheAllocator) {
    ScopedAllocationFailure failure;
    EXPECT_THROW(StackTraceManager root, std::bad_alloc);
}

} // namespace
} // namespace kadrel::test
