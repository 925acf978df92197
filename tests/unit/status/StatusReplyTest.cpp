#include "client/StatusReply.h"

#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace kadrel::test {
namespace {

using com::VornDelvarine::client::copyStatusReply;
using com::VornDelvarine::client::StatusReply;

// As the pipe call counts the bytes read.
constexpr DWORD replySize = protocol::statusReplySize;

void setDword(StatusReply& reply, std::size_t offset, DWORD value) {
    std::memcpy(reply.data() + offset, &value, sizeof(value));
}

// Every byte distinct from its neighbours, so a field read from a wrong offset
// shows; dataLength is set by each test.
StatusReply distinctBytes(DWORD dataLength) {
    StatusReply reply;
    // The byte at offset i holds i + 1, so offset 0x80 holds 0x81.
    std::iota(reply.begin(), reply.end(), std::uint8_t{1});
    setDword(reply, protocol::replyField("dataLength").replyOffset, dataLength);
    return reply;
}

// Holds only for fields outside dataLength, which is 0 here but 10 in the reply under test.
DWORD expectedDword(std::size_t offset) {
    const StatusReply reply = distinctBytes(0);
    DWORD value;
    std::memcpy(&value, reply.data() + offset, sizeof(value));
    return value;
}

TEST(StatusReply, CopiesEachFieldFromItsOffset) {
    PrinterStatusRecord record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(distinctBytes(10), replySize, record));

    const auto* const recordBytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (std::size_t i = 0; i < protocol::valueFieldCount; ++i) {
        const protocol::ReplyField& field = protocol::replyFields[i];
        SCOPED_TRACE(field.name);
        DWORD value;
        std::memcpy(&value, recordBytes + field.recordOffset, sizeof(value));
        EXPECT_EQ(value, expectedDword(field.replyOffset));
    }
    // These are the bytes at reply offsets 0x78 and 0x79.
    EXPECT_EQ(record.byte0, 0x79);
    EXPECT_EQ(record.byte1, 0x7A);
    EXPECT_EQ(record.reserved[0], 0xCC);
    EXPECT_EQ(record.reserved[1], 0xCC);
    EXPECT_EQ(record.dataLength, 10u);
    for (std::size_t i = 0; i < sizeof(record.data); ++i) {
        SCOPED_TRACE(i);
        // Data starts at reply offset 0x80, so data[9] is 0x8A and data[10] keeps its 0xCC.
        EXPECT_EQ(record.data[i], i < 10 ? 0x81 + i : 0xCC);
    }
}

TEST(StatusReply, DataLengthBoundsTheCopy) {
    PrinterStatusRecord record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(distinctBytes(0), replySize, record));
    EXPECT_EQ(record.dataLength, 0u);
    EXPECT_EQ(record.data[0], 0xCC);

    record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(distinctBytes(protocol::dataCapacity), replySize, record));
    EXPECT_EQ(record.data[0], 0x81);
    // 0xC0 sits at reply offset 0xBF, 63 past the first data byte, so the room is 64 bytes.
    EXPECT_EQ(record.data[protocol::dataCapacity - 1], 0xC0);

    // One past the room, and the largest DWORD, which a signed comparison would take for -1 and
    // let through.
    for (DWORD tooLong : {DWORD{protocol::dataCapacity + 1}, DWORD{0xFFFFFFFF}}) {
        record = poisonedRecord();
        EXPECT_FALSE(copyStatusReply(distinctBytes(tooLong), replySize, record));
        EXPECT_TRUE(untouched(record));
    }
}

TEST(StatusReply, RefusesShortAndAllZeroRepliesLeavingTheRecord) {
    PrinterStatusRecord record = poisonedRecord();
    EXPECT_FALSE(copyStatusReply(distinctBytes(1), replySize - 1, record));
    EXPECT_FALSE(copyStatusReply(distinctBytes(1), 0, record));
    EXPECT_FALSE(copyStatusReply(StatusReply{}, replySize, record));
    // One check covers all three refusals, since they share the record.
    EXPECT_TRUE(untouched(record));
}

TEST(StatusReply, AcceptsAReplyWhoseOnlyNonzeroByteIsUnmapped) {
    StatusReply reply{};
    // This byte alone lifts the all-zero refusal, and the fields below turn from 0xCC to 0 without
    // showing it.
    reply[0x1C] = 0x55;
    PrinterStatusRecord record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(reply, replySize, record));
    EXPECT_EQ(record.value0, 0u);
    EXPECT_EQ(record.value16, 0u);
    EXPECT_EQ(record.byte1, 0u);
    EXPECT_EQ(record.dataLength, 0u);
    EXPECT_EQ(record.data[0], 0xCC);
}

} // namespace
} // namespace kadrel::test
