#include "tests/unit/status/GetVornPrinterStatusTest.h"

#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"
#include "tests/support/RandomCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <utility>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;

constexpr std::size_t replyLength = protocol::statusReplySize;
constexpr std::size_t longestReplyDrawn = 300;
constexpr std::size_t recordLength = 140;
static_assert(sizeof(PrinterStatusRecord) == recordLength);

using RecordBytes = std::array<std::uint8_t, recordLength>;

// The model of the reply format, kept apart from the library's own code: the
// runs of bytes that the record takes over unchanged, the reply's fields. The
// payload count is one of them; the payload itself follows as far as the
// count says.
using CopiedRun = protocol::ReplyField;
constexpr const auto& copiedRuns = protocol::replyFields;
constexpr std::size_t countReplyOffset = protocol::replyField("dataLength").replyOffset;
constexpr std::size_t payloadReplyOffset = protocol::dataOffset;
constexpr std::size_t payloadRecordOffset = offsetof(PrinterStatusRecord, data);
constexpr std::uint32_t payloadCapacity = protocol::dataCapacity;

std::uint32_t countIn(const Reply& reply) {
    std::uint32_t count = 0;
    for (std::size_t i = 4; i-- > 0;) {
        count = count << 8 | reply[countReplyOffset + i];
    }
    return count;
}

void setCount(Reply& reply, std::uint32_t count) {
    for (std::size_t i = 0; i < 4; ++i) {
        reply[countReplyOffset + i] = static_cast<std::uint8_t>(count >> (8 * i));
    }
}

RecordBytes bytesOf(const PrinterStatusRecord& record) {
    RecordBytes bytes;
    std::memcpy(bytes.data(), &record, recordLength);
    return bytes;
}

struct Expected {
    CallOutcome outcome;
    RecordBytes record;
};

// What the call must give for a reply, from the reply's bytes alone. A count
// above the payload's room refuses the whole reply, as the library documents,
// rather than cutting the copy short.
Expected expectedOutcome(const Reply& reply) {
    Expected refused{{FALSE, ERROR_NOT_READY}, bytesOf(poisonedRecord())};
    if (reply.size() > replyLength) {
        refused.outcome.lastError = ERROR_MORE_DATA;
        return refused;
    }
    if (reply.size() < replyLength ||
        std::all_of(reply.begin(), reply.end(), [](std::uint8_t b) { return b == 0; })) {
        return refused;
    }
    const std::uint32_t count = countIn(reply);
    if (count > payloadCapacity) {
        return refused;
    }
    Expected filled{{TRUE, ERROR_SUCCESS}, refused.record};
    for (const CopiedRun& run : copiedRuns) {
        std::copy_n(reply.begin() + run.replyOffset, run.size,
                    filled.record.begin() + run.recordOffset);
    }
    std::copy_n(reply.begin() + payloadReplyOffset, count,
                filled.record.begin() + payloadRecordOffset);
    return filled;
}

// The payload is not among the runs: with its count at 0 it stays out of the
// record as well.
bool takenByRecord(std::size_t replyOffset) {
    return std::any_of(std::begin(copiedRuns), std::end(copiedRuns), [&](const CopiedRun& run) {
        return replyOffset >= run.replyOffset && replyOffset < run.replyOffset + run.size;
    });
}

// Counts at and around the payload's room, and counts whose low byte alone
// would look acceptable, so that reading too few bytes of the count shows.
std::uint32_t edgeCount(std::mt19937& engine) {
    switch (uniform(engine, 0, 7)) {
    case 0:
        return 0;
    case 1:
        return payloadCapacity;
    case 2:
        return payloadCapacity + 1;
    case 3:
        return 255;
    case 4:
        return 0x100u << (8 * uniform(engine, 0, 2)) | uniform<std::uint32_t>(engine, 0, 64);
    case 5:
        return 0x80000000u;
    case 6:
        return 0xFFFFFFFFu;
    default:
        return uniform<std::uint32_t>(engine, payloadCapacity + 1, 0xFFFFFFFFu);
    }
}

// Most replies lie on an edge of the judgement; the rest are plain random.
Reply drawReply(std::mt19937& engine) {
    enum Kind { anyLength, edgeLength, allZero, loneByteNotTaken, countOnEdge, smallCount };
    std::discrete_distribution<int> kinds{3, 3, 1, 2, 3, 4};
    switch (kinds(engine)) {
    case anyLength:
        return randomBytes<Reply>(engine, uniform<std::size_t>(engine, 0, longestReplyDrawn));
    case edgeLength: {
        Reply reply = randomBytes<Reply>(engine, uniform(engine, replyLength - 1, replyLength + 1));
        setCount(reply, uniform<std::uint32_t>(engine, 0, payloadCapacity));
        return reply;
    }
    case allZero:
        return Reply(replyLength, 0);
    case loneByteNotTaken: {
        std::size_t offset;
        do {
            offset = uniform<std::size_t>(engine, 0, replyLength - 1);
        } while (takenByRecord(offset));
        Reply reply(replyLength, 0);
        reply[offset] = static_cast<std::uint8_t>(uniform(engine, 1, 255));
        return reply;
    }
    case countOnEdge: {
        Reply reply = randomBytes<Reply>(engine, replyLength);
        setCount(reply, edgeCount(engine));
        return reply;
    }
    case smallCount:
    default: {
        Reply reply = randomBytes<Reply>(engine, replyLength);
        setCount(reply, uniform<std::uint32_t>(engine, 0, payloadCapacity));
        return reply;
    }
    }
}

// One verdict per case: everything that differs from the model, and the
// reply that made it differ.
::testing::AssertionResult asTheModelSays(CallOutcome outcome, const PrinterStatusRecord& record,
                                          const Reply& reply) {
    constexpr int bytesListed = 8;
    const Expected expected = expectedOutcome(reply);
    const RecordBytes actual = bytesOf(record);
    std::ostringstream wrong;
    wrong << std::hex << std::setfill('0');
    if (outcome != expected.outcome) {
        wrong << "result " << outcome.result << " with last error 0x" << outcome.lastError
              << ", expected " << expected.outcome.result << " with 0x"
              << expected.outcome.lastError << '\n';
    }
    int wrongBytes = 0;
    for (std::size_t i = 0; i < recordLength; ++i) {
        if (actual[i] != expected.record[i] && wrongBytes++ < bytesListed) {
            wrong << "record byte 0x" << i << " is 0x" << std::setw(2) << unsigned{actual[i]}
                  << ", expected 0x" << std::setw(2) << unsigned{expected.record[i]} << '\n';
        }
    }
    if (wrongBytes > bytesListed) {
        wrong << std::dec << wrongBytes - bytesListed << " more record bytes differ\n";
    }
    if (wrong.tellp() == 0) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << wrong.str() << "reply of " << hexOf(reply);
}

TEST_F(GetVornPrinterStatus, JudgesRandomRepliesAsTheReplyFormatSays) {
    // The served reply keeps its storage from case to case, so that the heap
    // balance over the run is the library's alone.
    world.answers.assign(1, {0, ""});
    std::string& served = world.answers.front().reply;
    served.reserve(longestReplyDrawn);

    runRandomCases(4000, [&](std::mt19937& engine) {
        const Reply reply = drawReply(engine);
        served.assign(reply.begin(), reply.end());
        freshSpooler();
        world.pipeCalls = 0;
        record = poisonedRecord();

        const CallOutcome outcome = query();
        EXPECT_TRUE(asTheModelSays(outcome, record, reply));
        EXPECT_EQ(world.pipeCalls, 1);
    });
}

} // namespace
} // namespace kadrel::test
