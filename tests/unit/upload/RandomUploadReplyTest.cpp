#include "tests/unit/upload/SetUploadFileTest.h"

#include "tests/support/ExpectedProtocol.h"
#include "tests/support/RandomCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;

constexpr std::size_t replyRoom = protocol::uploadReplyCapacity;
constexpr std::size_t longestReplyDrawn = 300;
// The service's "done", with its NUL.
const std::string finished = std::string(protocol::uploadDone) + '\0';

// What the call must give for a reply, from the reply alone: done when the
// reply is a leading part of "finish" and its NUL, however short.
CallOutcome expectedOutcome(const std::string& reply) {
    if (reply.size() > replyRoom) {
        return {FALSE, ERROR_MORE_DATA};
    }
    if (reply.empty()) {
        return {FALSE, ERROR_NOT_READY};
    }
    return {TRUE, finished.substr(0, reply.size()) == reply ? DWORD{0} : DWORD{1}};
}

// Most replies lie near "finish" or on an edge of the reply's room; the rest
// are plain random.
std::string drawReply(std::mt19937& engine) {
    enum Kind { anyLength, leadingPart, oneByteChanged, sixToEight, nothing, fullRoom };
    std::discrete_distribution<int> kinds{3, 3, 3, 2, 1, 2};
    switch (kinds(engine)) {
    case anyLength:
        return randomBytes<std::string>(engine, uniform<std::size_t>(engine, 0, longestReplyDrawn));
    case leadingPart:
        return std::string(finished.substr(0, uniform<std::size_t>(engine, 0, finished.size())));
    case oneByteChanged: {
        std::string reply(finished.substr(0, uniform<std::size_t>(engine, 6, 7)));
        reply[uniform<std::size_t>(engine, 0, reply.size() - 1)] ^=
            static_cast<char>(uniform(engine, 1, 255));
        return reply;
    }
    case sixToEight: {
        // Mostly the bytes of "finish" and its NUL, so that near misses and an
        // eighth byte after a complete "finish" come up often.
        std::string reply = randomBytes<std::string>(engine, uniform<std::size_t>(engine, 6, 8));
        for (std::size_t i = 0; i < finished.size() && i < reply.size(); ++i) {
            if (uniform(engine, 0, 3) != 0) {
                reply[i] = finished[i];
            }
        }
        return reply;
    }
    case nothing:
        return std::string();
    case fullRoom:
    default: {
        // A full room, or one byte too many; starting with a complete
        // "finish" catches a comparison that stops at the NUL.
        std::string reply = uniform(engine, 0, 1) == 0
                                ? randomBytes<std::string>(engine, replyRoom)
                                : std::string(finished).append(replyRoom - finished.size(), '\0');
        if (uniform(engine, 0, 1) == 0) {
            reply.push_back(static_cast<char>(engine()));
        }
        return reply;
    }
    }
}

TEST_F(SetUploadFile, JudgesRandomRepliesAsTheReplyFormatSays) {
    // The served reply keeps its storage from case to case, so that the heap
    // balance over the run is the library's alone.
    service.answers.assign(1, {0, std::string()});
    std::string& served = service.answers.front().reply;
    served.reserve(longestReplyDrawn);

    runRandomCases(4000, [&](std::mt19937& engine) {
        const std::string reply = drawReply(engine);
        served.assign(reply);
        service.pipeCalls = 0;
        EXPECT_EQ(upload(), expectedOutcome(reply)) << "reply of " << hexOf(reply);
        EXPECT_EQ(service.pipeCalls, 1);
    });
}

} // namespace
} // namespace kadrel::test
