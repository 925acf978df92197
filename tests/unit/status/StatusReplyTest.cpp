#include "client/StatusReply.h"

#include "tests/unit/status/PoisonedRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace com::VornDelvarine::test {
namespace {

using com::VornDelvarine::client::copyStatusReply;
using com::VornDelvarine::client::StatusReply;

void setDword(StatusReply& reply, std::size_t offset, DWORD value) {
    std::memcpy(reply.data() + offset, &value, sizeof(value));
}

// Every byte distinct from its neighbours, so a field read from a wrong offset
// shows; dataLength is set by each test.
StatusReply distinctBytes(DWORD dataLength) {
    StatusReply reply;
    std::iota(reply.begin(), reply.end(), std::uint8_t{1});
    setDword(reply, 0x7C, dataLength);
    return reply;
}

DWORD expectedDword(std::size_t offset) {
    const StatusReply reply = distinctBytes(0);
    DWORD value;
    std::memcpy(&value, reply.data() + offset, sizeof(value));
    return value;
}

TEST(StatusReply, CopiesEachFieldFromItsOffset) {
    PrinterStatusRecord record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(distinctBytes(10), 192, record));

    const struct {
        DWORD PrinterStatusRecord::*field;
        std::size_t replyOffset;
    } fields[] = {
        {&PrinterStatusRecord::value0, 0x00},  {&PrinterStatusRecord::value1, 0x04},
        {&PrinterStatusRecord::value2, 0x08},  {&PrinterStatusRecord::value3, 0x0C},
        {&PrinterStatusRecord::value4, 0x10},  {&PrinterStatusRecord::value5, 0x14},
        {&PrinterStatusRecord::value6, 0x18},  {&PrinterStatusRecord::value7, 0x24},
        {&PrinterStatusRecord::value8, 0x2C},  {&PrinterStatusRecord::value9, 0x34},
        {&PrinterStatusRecord::value10, 0x38}, {&PrinterStatusRecord::value11, 0x40},
        {&PrinterStatusRecord::value12, 0x44}, {&PrinterStatusRecord::value13, 0x48},
        {&PrinterStatusRecord::value14, 0x4C}, {&PrinterStatusRecord::value15, 0x5C},
        {&PrinterStatusRecord::value16, 0x74},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.replyOffset);
        EXPECT_EQ(record.*f.field, expectedDword(f.replyOffset));
    }
    EXPECT_EQ(record.byte0, 0x79);
    EXPECT_EQ(record.byte1, 0x7A);
    EXPECT_EQ(record.reserved[0], 0xCC);
    EXPECT_EQ(record.reserved[1], 0xCC);
    EXPECT_EQ(record.dataLength, 10u);
    for (std::size_t i = 0; i < sizeof(record.data); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record.data[i], i < 10 ? 0x81 + i : 0xCC);
    }
}

TEST(StatusReply, DataLengthBoundsTheCopy) {
    PrinterStatusRecord record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(distinctBytes(0), 192, record));
    EXPECT_EQ(record.dataLength, 0u);
    EXPECT_EQ(record.data[0], 0xCC);

    record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(distinctBytes(64), 192, record));
    EXPECT_EQ(record.data[0], 0x81);
    EXPECT_EQ(record.data[63], 0xC0);

    for (DWORD tooLong : {65u, 0xFFFFFFFFu}) {
        record = poisonedRecord();
        EXPECT_FALSE(copyStatusReply(distinctBytes(tooLong), 192, record));
        EXPECT_TRUE(untouched(record));
    }
}

TEST(StatusReply, RefusesShortAndAllZeroRepliesLeavingTheRecord) {
    PrinterStatusRecord record = poisonedRecord();
    EXPECT_FALSE(copyStatusReply(distinctBytes(1), 191, record));
    EXPECT_FALSE(copyStatusReply(distinctBytes(1), 0, record));
    EXPECT_FALSE(copyStatusReply(StatusReply{}, 192, record));
    EXPECT_TRUE(untouched(record));
}

TEST(StatusReply, AcceptsAReplyWhoseOnlyNonzeroByteIsUnmapped) {
    StatusReply reply{};
    reply[0x1C] = 0x55;
    PrinterStatusRecord record = poisonedRecord();
    ASSERT_TRUE(copyStatusReply(reply, 192, record));
    EXPECT_EQ(record.value0, 0u);
    EXPECT_EQ(record.value16, 0u);
    EXPECT_EQ(record.byte1, 0u);
    EXPECT_EQ(record.dataLength, 0u);
    EXPECT_EQ(record.data[0], 0xCC);
}

} // namespace
} // namespace com::VornDelvarine::test
