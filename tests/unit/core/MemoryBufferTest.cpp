#include "core/InterfacePtr.h"
#include "core/MemoryBuffer.h"
#include "core/OutOfBoundsException.h"
#include "harness/Poison.h"
#include "spooler/IWin32Printer.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;

class MemoryBufferTest : public FrameworkTest {
protected:
    // The handle takes over the reference the new object is born with, so callers release nothing
    // themselves. If the constructor throws, no handle exists yet and the exception passes
    // through.
    InterfacePtr<IMemoryBuffer> make(std::uint32_t capacity) {
        // One line: both entries of the statement carry the same line.
        auto* buffer = new (TRACE_ENTRY(root)) MemoryBuffer(TRACE_ENTRY(root), capacity);
        return InterfacePtr<IMemoryBuffer>(buffer);
    }

    // What setSize threw, or the poison for none.
    struct Refusal {
        std::uint32_t value = lastErrorPoison;
        std::uint32_t limit = lastErrorPoison;
    };
    // Catches only the out-of-bounds refusal, so another exception type still fails the test. An
    // accepted size leaves both markers in place, and accepting also changes the buffer for later
    // checks.
    Refusal refusalOf(IMemoryBuffer& buffer, std::uint32_t size) {
        Refusal refusal;
        try {
            buffer.setSize(TRACE_ENTRY(root), size);
        } catch (const IOutOfBoundsException& e) {
            refusal = {e.getValue(), e.getLimit()};
        }
        return refusal;
    }
};

TEST_F(MemoryBufferTest, StartsAtItsCapacityWithAUsableBlock) {
    for (std::uint32_t capacity : {0u, 1u, 20u, 65536u}) {
        SCOPED_TRACE(capacity);
        const auto buffer = make(capacity);
        EXPECT_EQ(buffer->getSize(TRACE_ENTRY(root)), capacity);
        std::uint8_t* const bytes = buffer->getBuffer(TRACE_ENTRY(root));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(buffer->getBuffer(TRACE_ENTRY(root)), bytes);
        // A zero capacity still has to give a non-null pointer, but no byte of it may be written:
        // capacity - 1 would wrap to 0xFFFFFFFF. With capacity 1 both writes land on the same
        // byte.
        if (capacity > 0) {
            bytes[0] = 0xA5;
            bytes[capacity - 1] = 0x5A;
        }
    }
}

TEST_F(MemoryBufferTest, SizeCanOnlyBeLowered) {
    const auto buffer = make(20);
    EXPECT_EQ(refusalOf(*buffer, 21).value, 21u);
    EXPECT_EQ(refusalOf(*buffer, 21).limit, 20u);
    EXPECT_EQ(refusalOf(*buffer, 0xFFFFFFFF).value, 0xFFFFFFFFu);

    buffer->setSize(TRACE_ENTRY(root), 20);
    EXPECT_EQ(buffer->getSize(TRACE_ENTRY(root)), 20u);
    buffer->setSize(TRACE_ENTRY(root), 10);
    EXPECT_EQ(buffer->getSize(TRACE_ENTRY(root)), 10u);

    // 15 would fit the capacity of 20 but exceeds the current size of 10, so the reported limit is
    // 10: the bound is the last accepted size.
    const Refusal refusal = refusalOf(*buffer, 15);
    EXPECT_EQ(refusal.value, 15u);
    EXPECT_EQ(refusal.limit, 10u);
    EXPECT_EQ(buffer->getSize(TRACE_ENTRY(root)), 10u);
    // Not even back to the capacity.
    EXPECT_EQ(refusalOf(*buffer, 20).limit, 10u);

    buffer->setSize(TRACE_ENTRY(root), 0);
    EXPECT_EQ(buffer->getSize(TRACE_ENTRY(root)), 0u);
    EXPECT_EQ(refusalOf(*buffer, 1).limit, 0u);
}

// Three calls deep: the exception holds exactly the chain that led to the
// throw, and the live trace is back at the root once it has propagated.
constexpr char outerName[] = "outer";
constexpr char innerName[] = "inner";

void inner(StackTraceManager& caller, IMemoryBuffer& buffer) {
    // TRACE_ENTRY records the traceName in scope, so this local one decides what the entry is
    // called. The test later compares the stored pointer with innerName, not the text.
    static constexpr const char* traceName = innerName;
    buffer.setSize(TRACE_ENTRY(caller), 21);
}

void outer(StackTraceManager& caller, IMemoryBuffer& buffer) {
    static constexpr const char* traceName = outerName;
    inner(TRACE_ENTRY(caller), buffer);
}

TEST_F(MemoryBufferTest, RefusalCarriesTheTraceOfTheThrowSite) {
    const auto buffer = make(20);
    try {
        outer(root, *buffer);
        ADD_FAILURE() << "accepted";
    } catch (const IOutOfBoundsException& e) {
        // The entries were temporaries in the calls' argument lists, so unwinding has already
        // popped them. The exception still shows three because it keeps its own copy.
        EXPECT_EQ(rootTrace.count, 0u);
        EXPECT_STREQ(e.getMessage(), L"MemoryBuffer::setSize - buffer enlargement not supported");
        const StackTrace& trace = *e.getStackTrace();
        ASSERT_EQ(trace.count, 3u);
        EXPECT_EQ(trace.names[0], outerName);
        EXPECT_EQ(trace.names[1], innerName);
        EXPECT_STREQ(trace.names[2], "com::VornDelvarine::MemoryBuffer::setSize");
        EXPECT_EQ(e.getInnerException(), nullptr);
        EXPECT_EQ(e.getValue(), 21u);
        EXPECT_EQ(e.getLimit(), 20u);
    }
}

TEST_F(MemoryBufferTest, BlockThatCannotBeAllocatedFailsTheConstructionAndFreesTheObject) {
    CaughtAllocation caught;
    {
        ScopedAllocationFailure failure;
        caught = catchAllocation([&] { make(0x12345); });
    }
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.requestedSize, 0x12345u);
    EXPECT_STREQ(caught.message, L"MemoryBuffer constructor could not allocate buffer");
    ASSERT_EQ(caught.trace.count, 2u);
    EXPECT_EQ(caught.trace.names[0], traceName);
    EXPECT_STREQ(caught.topName(), "com::VornDelvarine::MemoryBuffer::MemoryBuffer");
    EXPECT_EQ(objects.allocations(), 1u);
    EXPECT_EQ(objects.frees(), 1u);
}

TEST_F(MemoryBufferTest, AnswersToItsOwnIdentifierOnly) {
    const auto buffer = make(4);
    buffer->addRef(); // the reference that asRoot takes over
    const InterfacePtr<IRefCounted2> asRoot(buffer.get());
    EXPECT_EQ(static_cast<void*>(asRoot.get()), static_cast<void*>(buffer.get()));

    const _InterfaceId* refused[] = {
        &win32api::IID_Managed_PRINTER_INFO_1, &win32api::IID_Managed_PRINTER_INFO_2,
        &win32api::IID_Managed_JOB_INFO_2,     &win32api::IID_Managed_JOB_INFO_3,
        &win32api::IID_IWin32Printer,
    };
    for (const _InterfaceId* id : refused) {
        void* out = buffer.get();
        EXPECT_THROW(buffer->queryInterface(*id, &out), IInterfaceNotSupportedException);
        EXPECT_EQ(out, nullptr);
    }
    // One reference belongs to buffer and one to asRoot, so this addRef gives 3. A refused query
    // that had kept a reference would make it higher.
    EXPECT_EQ(buffer->addRef(), 3u);
    buffer->release();
}

} // namespace
} // namespace kadrel::test
