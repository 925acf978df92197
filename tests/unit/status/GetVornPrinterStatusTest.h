#pragma once

#include "kadrel.h"

#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"

#include "harness/CallTableOverride.h"
#include "harness/HeapProbe.h"
#include "harness/FakeSpooler.h"
#include "harness/MessagePipe.h"
#include "harness/ObjectHeapProbe.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace com::VornDelvarine::test {

using kadrel::tools::lastErrorPoison;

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

// The service and the clock as the status query sees them; the spooler is
// the shared fake. Captureless fakes reach this state through a static
// pointer.
struct FakeWorld {
    // Service
    std::vector<std::pair<DWORD, Reply>> answers{{0, validReply()}}; // the last one repeats
    std::size_t nextAnswer = 0;
    std::wstring pipeName;
    std::string request;
    DWORD instanceWait = 0;
    int pipeCalls = 0;
    bool printerOpenDuringExchange = false;
    const FakeSpooler* spooler = nullptr;

    // Clock
    DWORD now = 1000;
    DWORD start = 1000;
    DWORD msPerPipeCall = 10;

    static inline FakeWorld* current = nullptr;
};

inline BOOL WINAPI fakeStatusPipeCall(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out,
                                      DWORD outSize, LPDWORD bytesRead, DWORD timeout) {
    FakeWorld& w = *FakeWorld::current;
    ++w.pipeCalls;
    w.pipeName = name;
    w.request.assign(static_cast<const char*>(in), inSize);
    w.instanceWait = timeout;
    w.printerOpenDuringExchange = w.spooler->opened() > w.spooler->closed();
    w.now += w.msPerPipeCall;
    EXPECT_EQ(outSize, protocol::statusReplySize);
    const auto& answer = w.answers[std::min(w.nextAnswer++, w.answers.size() - 1)];
    if (answer.first != 0) {
        ::SetLastError(answer.first);
        *bytesRead = 0;
        return FALSE;
    }
    return deliverMessage(answer.second.data(), answer.second.size(), out, outSize, bytesRead);
}

inline DWORD WINAPI fakeStatusTickCount() {
    return FakeWorld::current->now;
}

class GetVornPrinterStatus : public ::testing::Test {
protected:
    GetVornPrinterStatus() {
        FakeWorld::current = &world;
        freshSpooler();
        auto& kernel = kernel_.calls();
        kernel.callNamedPipe = &fakeStatusPipeCall;
        kernel.getTickCount = &fakeStatusTickCount;
    }
    ~GetVornPrinterStatus() override {
        // Whatever happened, every object made is gone and the printer closed.
        EXPECT_EQ(objects.allocations(), objects.frees());
        expectPrintersClosed();
        FakeWorld::current = nullptr;
    }

    // A spooler that answers as it does by default and has seen no call.
    FakeSpooler& freshSpooler() {
        if (spooler) {
            expectPrintersClosed();
        }
        spooler.reset();
        world.spooler = &spooler.emplace();
        return *spooler;
    }

    void expectPrintersClosed() const {
        EXPECT_EQ(spooler->opened(), spooler->closed());
        EXPECT_EQ(spooler->strayCloses(), 0);
    }

    void startAt(DWORD tick) { world.now = world.start = tick; }

    // Runs the wide function and gives its result and last-error value. What
    // the fakes record is given room first, so that every heap block made
    // during the call is the library's and must be gone when it returns.
    kadrel::tools::CallOutcome query(const wchar_t* name = L"Label printer") {
        world.nextAnswer = 0;
        world.pipeName.reserve(512);
        world.request.reserve(512);
        const auto heapBefore = liveHeapBlocks();
        const kadrel::tools::CallOutcome outcome =
            kadrel::tools::observeCall([&] { return GetVornPrinterStatusW(name, &record); });
        EXPECT_EQ(liveHeapBlocks(), heapBefore);
        return outcome;
    }

    FakeWorld world;
    std::optional<FakeSpooler> spooler;
    PrinterStatusRecord record = poisonedRecord();
    ObjectHeapProbe objects;

private:
    KernelCallsOverride kernel_;
};

} // namespace com::VornDelvarine::test
