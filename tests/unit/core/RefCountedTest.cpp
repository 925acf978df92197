#include "core/InterfaceId.h"
#include "core/InterfacePtr.h"
#include "core/MemoryBuffer.h"
#include "harness/Poison.h"
#include "spooler/IWin32Printer.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;

void* const poisonPointer = reinterpret_cast<void*>(std::uintptr_t{lastErrorPoison});

// The bytes of a GUID written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: the
// three integer fields little-endian, the last eight bytes as written.
std::vector<std::uint8_t> guidBytes(const char* text) {
    // f[0] takes the 32-bit field, f[1] and f[2] the 16-bit ones, and f[3] to f[10] the single
    // bytes, which makes 4 + 4 + 8 = 16 bytes. For example, {EFEE13BF-085F-4A9D-9385-590B836D7119}
    // becomes BF 13 EE EF, 5F 08, 9D 4A, then 93 85 59 0B 83 6D 71 19.
    unsigned int f[11];
    EXPECT_EQ(std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &f[0], &f[1], &f[2],
                          &f[3], &f[4], &f[5], &f[6], &f[7], &f[8], &f[9], &f[10]),
              11);
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(f[0] >> (8 * i)));
    }
    for (int field = 1; field <= 2; ++field) {
        bytes.push_back(static_cast<std::uint8_t>(f[field]));
        bytes.push_back(static_cast<std::uint8_t>(f[field] >> 8));
    }
    for (int i = 3; i < 11; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(f[i]));
    }
    return bytes;
}

const struct {
    const _InterfaceId* id;
    const char* text;
} identifiers[] = {
    {&IID_IRefCounted2, "{EFEE13BF-085F-4A9D-9385-590B836D7119}"},
    {&IID_IMemoryBuffer, "{DFF47404-2E01-4FFC-A1A9-13B0F60F662F}"},
    {&win32api::IID_IWin32Printer, "{409D427B-40F3-45C5-B876-D28C6CCF51BF}"},
    {&win32api::IID_Managed_PRINTER_INFO_1, "{BF766531-2C3A-460F-A1D6-8C64AF789AAB}"},
    {&win32api::IID_Managed_PRINTER_INFO_2, "{268E842A-5875-4267-9502-DF8ED2CE2E63}"},
    {&win32api::IID_Managed_PRINTER_INFO_3, "{46F382C6-1323-4F52-9117-FE6397BF495D}"},
    {&win32api::IID_Managed_PRINTER_INFO_4, "{FCDA7C6F-94BF-4D65-AEE2-5E79783BA6AA}"},
    {&win32api::IID_Managed_PRINTER_INFO_5, "{CC010FAC-64BE-4582-B48D-842593A9F32C}"},
    {&win32api::IID_Managed_PRINTER_INFO_6, "{BD7DF16F-0478-4999-99A4-A52A7232066A}"},
    {&win32api::IID_Managed_PRINTER_INFO_7, "{68EECFA3-13CD-41B0-8C9C-0055A8219D6E}"},
    {&win32api::IID_Managed_PRINTER_INFO_8, "{EDFC2C57-14C5-4623-867B-ED9B9DCFB28D}"},
    {&win32api::IID_Managed_PRINTER_INFO_9, "{A3E5ECD0-E409-4EAE-99D2-3393A43B678A}"},
    {&win32api::IID_Managed_JOB_INFO_1, "{B68960F6-F14F-4FF8-AB8F-BDBEFB09E4A2}"},
    {&win32api::IID_Managed_JOB_INFO_2, "{0ADCBA7A-217B-4CF0-A701-7CD7FCD8E64D}"},
    {&win32api::IID_Managed_JOB_INFO_3, "{F8A1C226-D7BB-4BAC-AE8B-5E652DF4C52C}"},
};

TEST(InterfaceId, IdentifiersAreStoredAsTheirDocumentedBytesAndAllDiffer) {
    for (std::size_t i = 0; i < std::size(identifiers); ++i) {
        SCOPED_TRACE(identifiers[i].text);
        std::uint8_t stored[16];
        std::memcpy(stored, identifiers[i].id, 16);
        EXPECT_EQ(std::vector<std::uint8_t>(stored, stored + 16), guidBytes(identifiers[i].text));
        for (std::size_t j = 0; j < std::size(identifiers); ++j) {
            // Compares each identifier with the whole table, itself included, so two constants
            // sharing a value fail here even if each matches its own text.
            EXPECT_EQ(*identifiers[i].id == *identifiers[j].id, i == j) << identifiers[j].text;
        }
    }
}

TEST(InterfaceId, ADifferenceInAnyByteMakesAnotherIdentifier) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
        // A fresh copy for each offset keeps the difference to a single bit in a single byte. Both
        // operators are checked, since one could skip a byte that the other compares.
        _InterfaceId other = IID_IMemoryBuffer;
        reinterpret_cast<std::uint8_t*>(&other)[offset] ^= 0x01;
        EXPECT_FALSE(other == IID_IMemoryBuffer) << offset;
        EXPECT_TRUE(other != IID_IMemoryBuffer) << offset;
    }
}

class RefCountedTest : public FrameworkTest {
protected:
    // Returns the object with a count of 1, and that reference belongs to the caller: it must be
    // released or handed to a handle, or the object leaks.
    MemoryBuffer* newBuffer() { return new (TRACE_ENTRY(root)) MemoryBuffer(TRACE_ENTRY(root), 8); }
};

TEST_F(RefCountedTest, BothAcceptedIdentifiersGiveTheSamePointerAndAReference) {
    MemoryBuffer* buffer = newBuffer();
    void* asRoot = poisonPointer;
    void* asBuffer = poisonPointer;
    buffer->queryInterface(IID_IRefCounted2, &asRoot);
    buffer->queryInterface(IID_IMemoryBuffer, &asBuffer);
    EXPECT_EQ(asRoot, static_cast<IRefCounted2*>(buffer));
    EXPECT_EQ(asBuffer, static_cast<IMemoryBuffer*>(buffer));
    EXPECT_EQ(asRoot, asBuffer);
    // The creator's reference plus one from each query makes three, so the releases return 2, 1
    // and 0. The object may be freed only at the last.
    EXPECT_EQ(buffer->release(), 2u);
    EXPECT_EQ(buffer->release(), 1u);
    EXPECT_EQ(objects.frees(), 0u);
    EXPECT_EQ(buffer->release(), 0u);
    EXPECT_EQ(objects.frees(), 1u);
}

TEST_F(RefCountedTest, AddRefAndReleaseReturnTheNewCount) {
    MemoryBuffer* buffer = newBuffer();
    EXPECT_EQ(buffer->addRef(), 2u);
    EXPECT_EQ(buffer->addRef(), 3u);
    EXPECT_EQ(buffer->release(), 2u);
    EXPECT_EQ(buffer->release(), 1u);
    EXPECT_EQ(buffer->release(), 0u);
    EXPECT_EQ(objects.frees(), 1u);
}

TEST_F(RefCountedTest, UnknownIdentifierNullsTheOutputAndAddsNoReference) {
    _InterfaceId lastByteDiffers = IID_IMemoryBuffer;
    lastByteDiffers.data4[7] ^= 0x80;
    const _InterfaceId* refused[] = {&lastByteDiffers, &win32api::IID_IWin32Printer,
                                     &win32api::IID_Managed_PRINTER_INFO_2};
    MemoryBuffer* buffer = newBuffer();
    for (const _InterfaceId* id : refused) {
        void* out = poisonPointer;
        try {
            buffer->queryInterface(*id, &out);
            ADD_FAILURE() << "accepted";
        } catch (const IInterfaceNotSupportedException& e) {
            EXPECT_EQ(std::memcmp(e.getInterfaceId(), id, 16), 0);
            // queryInterface is given no trace, so the exception it throws carries an empty one.
            EXPECT_EQ(e.getStackTrace()->count, 0u);
        }
        EXPECT_EQ(out, nullptr);
    }
    // Reaching 0 at the first release shows that none of the three refused queries left a
    // reference behind.
    EXPECT_EQ(buffer->release(), 0u);
}

TEST_F(RefCountedTest, HandleTakesOverTheCreatorsReference) {
    {
        InterfacePtr<IMemoryBuffer> handle(newBuffer());
        ASSERT_TRUE(handle);
        // A result of 2 means that the handle holds exactly one reference: it took over the
        // creator's and did not add its own on top.
        EXPECT_EQ(handle->addRef(), 2u);
        EXPECT_EQ(handle->release(), 1u);
        EXPECT_EQ(objects.frees(), 0u);
    }
    EXPECT_EQ(objects.frees(), 1u);
}

TEST_F(RefCountedTest, HandleFromNullIsEmpty) {
    const InterfacePtr<IMemoryBuffer> handle(nullptr);
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
}

// Takes and returns the handle by value, so the reference moves into the parameter and out again,
// and an extra or lost reference on the way would show in the count.
InterfacePtr<IMemoryBuffer> passThrough(InterfacePtr<IMemoryBuffer> handle) {
    return handle;
}

TEST_F(RefCountedTest, HandleMovesItsReference) {
    InterfacePtr<IMemoryBuffer> first(newBuffer());
    IMemoryBuffer* const buffer = first.get();
    InterfacePtr<IMemoryBuffer> second = passThrough(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(second.get(), buffer);
    EXPECT_EQ(buffer->addRef(), 2u);
    buffer->release();

    second = InterfacePtr<IMemoryBuffer>(newBuffer());
    EXPECT_EQ(objects.frees(), 1u); // the first buffer, given up by the assignment

    // Onto itself: the handle keeps its object and its one reference.
    IMemoryBuffer* const kept = second.get();
    InterfacePtr<IMemoryBuffer>& same = second;
    // same is another name for second, so this is a self-move. An assignment that released the old
    // object first would destroy the one it is about to keep. The two checks that follow are
    // assertions because kept is dereferenced after them.
    second = std::move(same);
    ASSERT_EQ(objects.frees(), 1u) << "destroyed by its own handle";
    ASSERT_EQ(second.get(), kept);
    EXPECT_EQ(kept->addRef(), 2u);
    kept->release();
}

// A handle is made from an object of its class (whose operations are called
// directly) or from its IRefCounted2 (called through the table): both ways
// take the same steps.
TEST_F(RefCountedTest, HandleOfTheWrongKindDestroysTheObjectBeforeTheExceptionArrives) {
    for (const bool asRoot : {false, true}) {
        SCOPED_TRACE(asRoot ? "as IRefCounted2" : "as its class");
        const std::size_t freesBefore = objects.frees();
        try {
            auto* typed =
                new (TRACE_ENTRY(root)) win32api::PrinterInfo2Buffer(TRACE_ENTRY(root), 64);
            const InterfacePtr<IMemoryBuffer> handle =
                asRoot ? InterfacePtr<IMemoryBuffer>(static_cast<IRefCounted2*>(typed))
                       : InterfacePtr<IMemoryBuffer>(typed);
            ADD_FAILURE() << "a typed buffer was taken for a memory buffer";
        } catch (const IInterfaceNotSupportedException& e) {
            EXPECT_EQ(objects.frees(), freesBefore + 1);
            EXPECT_EQ(liveHeapBlocks(), heapBlocksBefore);
            EXPECT_EQ(std::memcmp(e.getInterfaceId(), &IID_IMemoryBuffer, 16), 0);
        }
    }
}

// An object that refuses every identifier but IRefCounted2, remembering the
// exception object it threw.
class Refusing final : public IRefCounted2 {
public:
    void queryInterface(const _InterfaceId& id, void** out) override {
        *out = nullptr;
        // Throwing and catching here is how the address of the exception object becomes known. The
        // bare throw then sends that same object on, where throwing e would make a copy at another
        // address.
        try {
            throw InterfaceNotSupportedException(id);
        } catch (const InterfaceNotSupportedException& e) {
            thrown = &e;
            throw;
        }
    }
    std::uint32_t addRef() noexcept override { return ++count; }
    std::uint32_t release() noexcept override {
        // The new count goes into a local because the member no longer exists once the object has
        // deleted itself.
        const std::uint32_t remaining = --count;
        if (remaining == 0) {
            delete this;
        }
        return remaining;
    }
    virtual ~Refusing() = default;

    // Static, because the handle destroys the object before the test's handler reads the address.
    static inline const void* thrown = nullptr;
    std::uint32_t count = 1;
};

TEST_F(RefCountedTest, HandleThrowsTheSameExceptionObjectOn) {
    try {
        InterfacePtr<IMemoryBuffer> handle(new (TRACE_ENTRY(root)) Refusing);
        ADD_FAILURE() << "accepted";
    } catch (const InterfaceNotSupportedException& e) {
        // Compares addresses, not contents: a handle that caught the exception and threw a copy
        // would fail here.
        EXPECT_EQ(&e, Refusing::thrown);
        EXPECT_EQ(objects.frees(), 1u);
    }
}

TEST_F(RefCountedTest, ExhaustedHeapThrowsWithTheCallersTraceAndRunsNoConstructor) {
    objects.failFrom(0);
    const auto caught = catchAllocation([&] { newBuffer(); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.requestedSize, sizeof(MemoryBuffer));
    EXPECT_STREQ(caught.message, L"IRefCounted2::new - failed to allocate memory");
    ASSERT_EQ(caught.trace.count, 2u);
    EXPECT_EQ(caught.trace.names[0], traceName);
    EXPECT_STREQ(caught.topName(), "com::VornDelvarine::IRefCounted2::operator new");
    // The constructor would have allocated the bytes: nothing was allocated.
    EXPECT_EQ(liveHeapBlocks(), heapBlocksBefore);
    EXPECT_EQ(objects.allocations(), 0u);
}

TEST_F(RefCountedTest, ConcurrentReleasesDestroyExactlyOnce) {
    constexpr std::uint32_t threads = 8;
    for (int round = 0; round < 50; ++round) {
        MemoryBuffer* buffer = newBuffer();
        // Starts at 1 because the creator's reference serves the first thread: 1 + 7 gives eight
        // references for eight releases.
        for (std::uint32_t i = 1; i < threads; ++i) {
            buffer->addRef();
        }
        std::atomic<bool> go{false};
        std::atomic<std::uint32_t> zeros{0};
        std::vector<std::thread> releasers;
        for (std::uint32_t i = 0; i < threads; ++i) {
            releasers.emplace_back([&] {
                // Each thread spins until go is set, after the last one has been started, so that
                // the releases overlap as much as possible.
                while (!go.load()) {
                }
                if (buffer->release() == 0) {
                    ++zeros;
                }
            });
        }
        go = true;
        for (auto& releaser : releasers) {
            releaser.join();
        }
        // Only the release that takes the count from 1 to 0 may return 0. Two zeros would mean a
        // double destruction, none a leak. The threads are joined first, so the totals are final.
        EXPECT_EQ(zeros.load(), 1u) << round;
        EXPECT_EQ(objects.frees(), objects.allocations()) << round;
    }
}

} // namespace
} // namespace kadrel::test
