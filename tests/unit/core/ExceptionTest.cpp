#include "core/AllocationException.h"
#include "core/InterfaceNotSupportedException.h"
#include "core/OutOfBoundsException.h"
#include "core/OwnedException.h"
#include "core/StackTraceManager.h"
#include "harness/HeapProbe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <type_traits>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;

// The exceptions are caught as their interfaces, never as their implementation.
static_assert(std::is_convertible_v<AllocationException*, ICommonException*>);
static_assert(std::is_convertible_v<OutOfBoundsException*, IOutOfBoundsException*>);
static_assert(!std::is_convertible_v<AllocationException*, CommonException*>);
static_assert(!std::is_convertible_v<InterfaceNotSupportedException*, CommonException*>);

constexpr wchar_t fallbackText[] = L"CommonException constructor could not allocate message store";
constexpr char nameA[] = "a";
constexpr char nameB[] = "b";
constexpr char nameC[] = "c";

const std::wstring fiftyCharacters(50, L'x');
const std::wstring fiftyOneCharacters(51, L'y');

// A trace with three entries open, as at a throw site three calls deep.
class OpenTrace : public ::testing::Test {
protected:
    StackTrace trace;
    StackTraceManager a{&trace, nameA, 1};
    StackTraceManager b{&trace, nameB, 2};
    StackTraceManager c{&trace, nameC, 3};

    static void expectThreeEntries(const StackTrace* copy) {
        ASSERT_EQ(copy->count, 3u);
        const char* const names[] = {nameA, nameB, nameC};
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(copy->names[i], names[i]) << i;
            EXPECT_EQ(copy->lines[i], i + 1) << i;
        }
    }
};

TEST_F(OpenTrace, BorrowedMessageIsTheCallersPointer) {
    static constexpr wchar_t text[] = L"MemoryBuffer::setSize - buffer enlargement not supported";
    const OutOfBoundsException e(&trace, 15, 10, text, false);
    EXPECT_EQ(e.getMessage(), text);
    EXPECT_EQ(e.getValue(), 15u);
    EXPECT_EQ(e.getLimit(), 10u);
    EXPECT_EQ(e.getInnerException(), nullptr);
    expectThreeEntries(e.getStackTrace());
}

TEST_F(OpenTrace, CopiedMessageIsInlineUpToFiftyCharactersAndOnTheHeapBeyond) {
    static const struct {
        const std::wstring* text;
        std::ptrdiff_t heapBlocks;
    } cases[] = {{&fiftyCharacters, 0}, {&fiftyOneCharacters, 1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text->size());
        std::wstring source = *row.text;
        const auto before = liveHeapBlocks();
        {
            const OutOfBoundsException e(&trace, 1, 2, source.c_str(), true);
            const auto whileAlive = liveHeapBlocks();
            source.assign(source.size(), L'-');
            EXPECT_EQ(whileAlive, before + row.heapBlocks);
            EXPECT_NE(e.getMessage(), source.c_str());
            EXPECT_EQ(std::wstring(e.getMessage()), *row.text);
        }
        EXPECT_EQ(liveHeapBlocks(), before);
    }
}

TEST_F(OpenTrace, MessageThatCannotBeCopiedIsReplacedAndTheExceptionMadeAnyway) {
    const auto before = liveHeapBlocks();
    std::optional<OutOfBoundsException> e;
    {
        ScopedAllocationFailure failure;
        e.emplace(&trace, 1, 2, fiftyOneCharacters.c_str(), true);
        EXPECT_EQ(failure.failures(), 1u);
    }
    EXPECT_STREQ(e->getMessage(), fallbackText);
    expectThreeEntries(e->getStackTrace());
    e.reset();
    EXPECT_EQ(liveHeapBlocks(), before);
}

TEST_F(OpenTrace, CopyByValueNeverSharesTheMessageCopy) {
    const auto before = liveHeapBlocks();
    for (const std::wstring* text : {&fiftyCharacters, &fiftyOneCharacters}) {
        SCOPED_TRACE(text->size());
        std::optional<OutOfBoundsException> source;
        source.emplace(&trace, 1, 2, text->c_str(), true);
        const OutOfBoundsException copy(*source);
        EXPECT_NE(copy.getMessage(), source->getMessage());
        source.reset();
        EXPECT_EQ(std::wstring(copy.getMessage()), *text);
        expectThreeEntries(copy.getStackTrace());
    }
    EXPECT_EQ(liveHeapBlocks(), before);

    static constexpr wchar_t borrowed[] = L"static";
    const AllocationException source(&trace, 8, borrowed);
    const AllocationException copy(source);
    EXPECT_EQ(copy.getMessage(), borrowed);
    EXPECT_EQ(copy.getRequestedSize(), 8u);
}

TEST_F(OpenTrace, AllocationExceptionReportsTheTraceAndCannotBeCloned) {
    static constexpr wchar_t text[] = L"IRefCounted2::new - failed to allocate memory";
    try {
        throw AllocationException(&trace, 0x1234, text);
    } catch (const ICommonException& e) {
        EXPECT_EQ(e.getMessage(), text);
        expectThreeEntries(e.getStackTrace());
        EXPECT_EQ(e.getInnerException(), nullptr);
        const auto before = liveHeapBlocks();
        EXPECT_EQ(e.clone(), nullptr);
        EXPECT_EQ(liveHeapBlocks(), before);
        const auto* allocation = dynamic_cast<const IAllocationException*>(&e);
        ASSERT_NE(allocation, nullptr);
        EXPECT_EQ(allocation->getRequestedSize(), 0x1234u);
    }
}

TEST_F(OpenTrace, OutOfBoundsCloneOutlivesItsSource) {
    static constexpr wchar_t borrowed[] = L"lent";
    static const struct {
        const wchar_t* text;
        bool copyMessage;
    } cases[] = {
        {fiftyCharacters.c_str(), true},
        {fiftyOneCharacters.c_str(), true},
        {borrowed, false},
    };
    const auto before = liveHeapBlocks();
    for (const auto& row : cases) {
        SCOPED_TRACE(row.text);
        auto* source = new OutOfBoundsException(&trace, 15, 10, row.text, row.copyMessage);
        ICommonException* clone = source->clone();
        ASSERT_NE(clone, nullptr);
        const bool sharesMessage = clone->getMessage() == source->getMessage();
        source->destroy();

        EXPECT_EQ(sharesMessage, !row.copyMessage);
        EXPECT_STREQ(clone->getMessage(), row.text);
        expectThreeEntries(clone->getStackTrace());
        const auto* bounds = dynamic_cast<IOutOfBoundsException*>(clone);
        ASSERT_NE(bounds, nullptr);
        EXPECT_EQ(bounds->getValue(), 15u);
        EXPECT_EQ(bounds->getLimit(), 10u);
        EXPECT_EQ(clone->getInnerException(), nullptr);
        clone->destroy();
    }
    EXPECT_EQ(liveHeapBlocks(), before);
}

TEST_F(OpenTrace, OutOfBoundsCloneIsNullWhenMemoryRunsOut) {
    const OutOfBoundsException source(&trace, 1, 2, L"lent", false);
    const auto before = liveHeapBlocks();
    ScopedAllocationFailure failure;
    EXPECT_EQ(source.clone(), nullptr);
    EXPECT_EQ(liveHeapBlocks(), before);
}

constexpr _InterfaceId asked{0x01020304, 0x0506, 0x0708, {9, 10, 11, 12, 13, 14, 15, 16}};

TEST(InterfaceNotSupportedException, CarriesTheIdentifierAnEmptyTraceAndTheFixedMessage) {
    StackTrace trace;
    StackTraceManager open(&trace, nameA, 1);
    try {
        throw InterfaceNotSupportedException(asked);
    } catch (const IInterfaceNotSupportedException& e) {
        EXPECT_EQ(std::memcmp(e.getInterfaceId(), &asked, sizeof asked), 0);
        EXPECT_EQ(e.getStackTrace()->count, 0u);
        EXPECT_STREQ(e.getMessage(), L"The requested interface is not supported");
        EXPECT_EQ(e.getInnerException(), nullptr);
    }
    EXPECT_EQ(trace.count, 1u);
}

TEST(InterfaceNotSupportedException, CloneOutlivesItsSourceAndLetsOutOfMemoryThrough) {
    const auto before = liveHeapBlocks();
    auto* source = new InterfaceNotSupportedException(asked);
    auto* clone = dynamic_cast<IInterfaceNotSupportedException*>(source->clone());
    source->destroy();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(std::memcmp(clone->getInterfaceId(), &asked, sizeof asked), 0);
    EXPECT_EQ(clone->getStackTrace()->count, 0u);
    EXPECT_STREQ(clone->getMessage(), L"The requested interface is not supported");
    clone->destroy();
    EXPECT_EQ(liveHeapBlocks(), before);

    const InterfaceNotSupportedException e(asked);
    ScopedAllocationFailure failure;
    EXPECT_THROW(e.clone(), std::bad_alloc);
}

// The family's owner of an inner exception, with an inner exception that
// counts what is done to it. Nothing in the library sets one, so it is
// reached through its owner.
class CountedException final : public ICommonException {
public:
    static inline int clones = 0;
    static inline int destroys = 0;
    static inline bool outOfMemory = false;

    const wchar_t* getMessage() const noexcept override { return L"inner"; }
    ICommonException* clone() const override {
        if (outOfMemory) {
            throw std::bad_alloc();
        }
        ++clones;
        return new CountedException;
    }
    void destroy() noexcept override {
        ++destroys;
        delete this;
    }
    ICommonException* getInnerException() const noexcept override { return nullptr; }
    const StackTrace* getStackTrace() const noexcept override { return &trace; }

private:
    StackTrace trace;
};

TEST(OwnedException, ClonesWhereItIsCopiedAndDestroysEachExceptionOnce) {
    static const struct {
        const char* what;
        bool outOfMemory;
        void (*run)();
        int clones;
        int destroys;
    } cases[] = {
        {"its end destroys it", false, [] { const OwnedException inner(new CountedException); }, 0,
         1},
        {"a copy is a clone of its own", false,
         [] {
             const OwnedException inner(new CountedException);
             const OwnedException copy(inner);
             ASSERT_NE(copy.get(), nullptr);
             EXPECT_NE(copy.get(), inner.get());
         },
         1, 2},
        {"clone is a clone of its own", false,
         [] {
             const OwnedException inner(new CountedException);
             const OwnedException copy = inner.clone();
             ASSERT_NE(copy.get(), nullptr);
             EXPECT_NE(copy.get(), inner.get());
         },
         1, 2},
        {"none copies and clones to none", false,
         [] {
             const OwnedException none;
             EXPECT_EQ(OwnedException(none).get(), nullptr);
             EXPECT_EQ(none.clone().get(), nullptr);
         },
         0, 0},
        {"a copy without memory goes on without one", true,
         [] {
             const OwnedException inner(new CountedException);
             EXPECT_EQ(OwnedException(inner).get(), nullptr);
         },
         0, 1},
        {"clone without memory lets std::bad_alloc through, for the whole clone to fail", true,
         [] {
             const OwnedException inner(new CountedException);
             EXPECT_THROW(inner.clone(), std::bad_alloc);
         },
         0, 1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        CountedException::clones = CountedException::destroys = 0;
        CountedException::outOfMemory = row.outOfMemory;
        const auto before = liveHeapBlocks();
        row.run();
        EXPECT_EQ(CountedException::clones, row.clones);
        EXPECT_EQ(CountedException::destroys, row.destroys);
        EXPECT_EQ(liveHeapBlocks(), before);
    }
    CountedException::outOfMemory = false;
}

} // namespace
} // namespace kadrel::test
