#pragma once

#include "harness/Poison.h"
#include "kadrel.h"

#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"

#include "harness/CallTableOverride.h"
#include "harness/FakeService.h"
#include "harness/FakeSpooler.h"
#include "harness/HeapProbe.h"
#include "harness/ObjectHeapProbe.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kadrel::test {

using Reply = std::vector<std::uint8_t>;

inline Reply validReply() {
    Reply reply(protocol::statusReplySize, 0);
    reply[protocol::replyField("value3").replyOffset] = 7;
    reply[protocol::replyField("byte1").replyOffset] = 2;
    reply[protocol::replyField("dataLength").replyOffset] = 2;
    reply[protocol::dataOffset] = 0xAB;
    reply[protocol::dataOffset + 1] = 0xCD;
    return reply;
}

class GetVornPrinterStatus : public ::testing::Test {
protected:
    GetVornPrinterStatus() {
        freshSpooler();
        world.answers = {{0, validReply()}};
        world.startAt(1000);
        world.duringPipeCall = [this] {
            world.printerOpenDuringExchange = spooler->opened() > spooler->closed();
        };
    }
    ~GetVornPrinterStatus() override {
        // Whatever happened, every object made is gone and the printer closed.
        EXPECT_EQ(objects.allocations(), objects.frees());
        expectPrintersClosed();
    }

    // A spooler that answers as it does by default and has seen no call.
    FakeSpooler& freshSpooler() {
        if (spooler) {
            expectPrintersClosed();
        }
        spooler.reset();
        return spooler.emplace();
    }

    void expectPrintersClosed() const {
        EXPECT_EQ(spooler->opened(), spooler->closed());
        EXPECT_EQ(spooler->strayCloses(), 0);
    }

    void startAt(DWORD tick) { world.startAt(tick); }

    // Runs the wide function and gives its result and last-error value. What
    // the fakes record is given room first, so that every heap block made
    // during the call is the library's and must be gone when it returns.
    com::VornDelvarine::protocol::CallOutcome query(const wchar_t* name = L"Label printer") {
        world.replay();
        world.reserveRecords();
        const int pipeCallsBefore = world.pipeCalls;
        const auto heapBefore = liveHeapBlocks();
        const com::VornDelvarine::protocol::CallOutcome outcome =
            kadrel::tools::observeCall([&] { return GetVornPrinterStatusW(name, &record); });
        EXPECT_EQ(liveHeapBlocks(), heapBefore);
        if (world.pipeCalls != pipeCallsBefore) {
            EXPECT_EQ(world.replyCapacity, protocol::statusReplySize);
        }
        return outcome;
    }

    // The service and the clock; whether the printer was open during the
    // exchange is noted as it runs.
    struct World : FakeService {
        bool printerOpenDuringExchange = false;
    } world;
    std::optional<FakeSpooler> spooler;
    PrinterStatusRecord record = poisonedRecord();
    ObjectHeapProbe objects;
};

} // namespace kadrel::test
