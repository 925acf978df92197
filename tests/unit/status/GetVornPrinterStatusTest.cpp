#include "kadrel.h"

#include "tests/unit/status/PoisonedRecord.h"

#include "tests/unit/support/FrameworkTest.h"
#include "tests/unit/support/HeapProbe.h"
#include "tests/unit/support/KernelCallsOverride.h"
#include "tests/unit/support/FakeSpooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using kadrel::test::poisonedRecord;
using kadrel::test::untouched;

constexpr DWORD poison = 0xDEADBEEF;
const std::wstring pipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";

using Reply = std::vector<std::uint8_t>;

Reply validReply() {
    Reply reply(192, 0);
    reply[0x0C] = 7;    // value3
    reply[0x79] = 2;    // byte1
    reply[0x7C] = 2;    // dataLength
    reply[0x80] = 0xAB; // data
    reply[0x81] = 0xCD;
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
    const kadrel::test::FakeSpooler* spooler = nullptr;

    // Clock
    DWORD now = 1000;
    DWORD start = 1000;
    DWORD msPerPipeCall = 10;

    static inline FakeWorld* current = nullptr;
};

BOOL WINAPI fakeCallNamedPipe(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                              LPDWORD bytesRead, DWORD timeout) {
    FakeWorld& w = *FakeWorld::current;
    ++w.pipeCalls;
    w.pipeName = name;
    w.request.assign(static_cast<const char*>(in), inSize);
    w.instanceWait = timeout;
    w.printerOpenDuringExchange = w.spooler->opened() > w.spooler->closed();
    w.now += w.msPerPipeCall;
    EXPECT_EQ(outSize, 192u);
    const auto& answer = w.answers[std::min(w.nextAnswer++, w.answers.size() - 1)];
    if (answer.first != 0) {
        ::SetLastError(answer.first);
        *bytesRead = 0;
        return FALSE;
    }
    const DWORD length = static_cast<DWORD>(std::min<std::size_t>(answer.second.size(), outSize));
    std::memcpy(out, answer.second.data(), length);
    *bytesRead = length;
    if (answer.second.size() > outSize) {
        ::SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI fakeTickCount() {
    return FakeWorld::current->now;
}

class GetVornPrinterStatus : public ::testing::Test {
protected:
    GetVornPrinterStatus() {
        FakeWorld::current = &world;
        freshSpooler();
        auto& kernel = kernel_.calls();
        kernel.callNamedPipe = &fakeCallNamedPipe;
        kernel.getTickCount = &fakeTickCount;
    }
    ~GetVornPrinterStatus() override {
        // Whatever happened, every object made is gone and the printer closed.
        EXPECT_EQ(objects.allocations(), objects.frees());
        expectPrintersClosed();
        FakeWorld::current = nullptr;
    }

    // A spooler that answers as it does by default and has seen no call.
    kadrel::test::FakeSpooler& freshSpooler() {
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
    std::pair<BOOL, DWORD> query(const wchar_t* name = L"Label printer") {
        world.nextAnswer = 0;
        world.pipeName.reserve(512);
        world.request.reserve(512);
        const auto heapBefore = kadrel::test::liveHeapBlocks();
        ::SetLastError(poison);
        const BOOL result = GetVornPrinterStatusW(name, &record);
        const DWORD lastError = ::GetLastError();
        EXPECT_EQ(kadrel::test::liveHeapBlocks(), heapBefore);
        return {result, lastError};
    }

    FakeWorld world;
    std::optional<kadrel::test::FakeSpooler> spooler;
    PrinterStatusRecord record = poisonedRecord();
    kadrel::test::ObjectHeapProbe objects;

private:
    kadrel::test::KernelCallsOverride kernel_;
};

TEST_F(GetVornPrinterStatus, AsksThePortsStatusPipeAndFillsTheRecord) {
    EXPECT_EQ(query(), std::make_pair(TRUE, DWORD{0}));
    EXPECT_EQ(spooler->lastOpenedName(), L"Label printer");
    const auto* defaults =
        reinterpret_cast<const PRINTER_DEFAULTSW*>(spooler->last("OpenPrinterW").arguments[2]);
    EXPECT_EQ(defaults->DesiredAccess, DWORD{PRINTER_ALL_ACCESS});
    EXPECT_STREQ(defaults->pDatatype, L"RAW");
    EXPECT_EQ(spooler->last("GetPrinterW").arguments[0], 2u) << "level 2";
    EXPECT_EQ(world.pipeName, pipePrefix + kadrel::test::FakeSpooler::infoText);
    EXPECT_EQ(world.request, std::string("status", 7));
    EXPECT_EQ(world.instanceWait, 1000u);
    EXPECT_TRUE(world.printerOpenDuringExchange);
    EXPECT_EQ(spooler->closed(), 1);

    EXPECT_EQ(record.value3, 7u);
    EXPECT_EQ(record.byte1, 2);
    EXPECT_EQ(record.dataLength, 2u);
    EXPECT_EQ(record.data[0], 0xAB);
    EXPECT_EQ(record.data[1], 0xCD);
    EXPECT_EQ(record.data[2], 0xCC);
    EXPECT_EQ(record.reserved[0], 0xCC);
}

TEST_F(GetVornPrinterStatus, ReportsAnUnusableReplyOrAFailedPipeCall) {
    Reply tooLong = validReply();
    tooLong.push_back(1);
    Reply tooShort = validReply();
    tooShort.pop_back();
    Reply tooMuchData = validReply();
    tooMuchData[0x7C] = 65;
    const struct {
        const char* what;
        DWORD error;
        Reply reply;
        DWORD lastError;
    } cases[] = {
        {"191 bytes", 0, tooShort, ERROR_NOT_READY},
        {"nothing", 0, Reply{}, ERROR_NOT_READY},
        {"192 zero bytes", 0, Reply(192, 0), ERROR_NOT_READY},
        {"data length 65", 0, tooMuchData, ERROR_NOT_READY},
        {"193 bytes", 0, tooLong, ERROR_MORE_DATA},
        {"pipe busy", ERROR_PIPE_BUSY, {}, ERROR_PIPE_BUSY},
        {"broken pipe, not retried", ERROR_BROKEN_PIPE, {}, ERROR_BROKEN_PIPE},
        {"server went away", ERROR_PIPE_NOT_CONNECTED, {}, ERROR_PIPE_NOT_CONNECTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world.answers = {{c.error, c.reply}};
        world.pipeCalls = 0;
        EXPECT_EQ(query(), std::make_pair(FALSE, c.lastError));
        EXPECT_EQ(world.pipeCalls, 1);
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, WaitsUpToOneSecondForThePipeToAppear) {
    world.answers = {{ERROR_FILE_NOT_FOUND, {}}};
    EXPECT_EQ(query(), std::make_pair(FALSE, DWORD{ERROR_FILE_NOT_FOUND}));
    EXPECT_EQ(world.pipeCalls, 100);
    EXPECT_TRUE(untouched(record));

    // Across a wrap of the tick count as well.
    startAt(0xFFFFFFFFu - 300);
    world.pipeCalls = 0;
    EXPECT_EQ(query(), std::make_pair(FALSE, DWORD{ERROR_FILE_NOT_FOUND}));
    EXPECT_EQ(world.pipeCalls, 100);

    world.answers = {{ERROR_FILE_NOT_FOUND, {}}, {ERROR_FILE_NOT_FOUND, {}}, {0, validReply()}};
    EXPECT_EQ(query(), std::make_pair(TRUE, DWORD{0}));
}

TEST_F(GetVornPrinterStatus, ReportsEveryFailureBeforeTheExchangeAsAccessDenied) {
    using kadrel::test::FakeSpooler;
    const struct {
        const char* what;
        void (*arrange)(FakeSpooler&);
        int opens;
    } cases[] = {
        {"unknown printer", [](FakeSpooler& s) { s.fail("OpenPrinterW", 1801); }, 0},
        {"access refused", [](FakeSpooler& s) { s.fail("OpenPrinterW", ERROR_ACCESS_DENIED); }, 0},
        {"level unavailable", [](FakeSpooler& s) { s.sizeQueryError = ERROR_INVALID_LEVEL; }, 1},
        {"answer grew", [](FakeSpooler& s) { s.infoSizeAtFill = s.infoSize + 2; }, 1},
        {"no port name", [](FakeSpooler& s) { s.withoutPortName = true; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange(freshSpooler());
        world.pipeCalls = 0;
        EXPECT_EQ(query(), std::make_pair(FALSE, DWORD{ERROR_ACCESS_DENIED}));
        EXPECT_EQ(spooler->opened(), c.opens);
        EXPECT_EQ(spooler->closed(), c.opens);
        EXPECT_EQ(world.pipeCalls, 0);
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, ReportsExhaustedMemoryAsAccessDenied) {
    objects.failFrom(0);
    EXPECT_EQ(query(), std::make_pair(FALSE, DWORD{ERROR_ACCESS_DENIED}));
    EXPECT_EQ(spooler->opened(), 0);
    objects.stopFailing();

    // Every allocation of the call in turn: the record buffer and the pipe
    // name, which is made once. The printer name is not copied.
    for (std::size_t failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        world.pipeCalls = 0;
        std::pair<BOOL, DWORD> outcome;
        std::size_t failures;
        {
            kadrel::test::ScopedAllocationFailure failure(failing);
            outcome = query(L"A printer name too long for the inline store");
            failures = failure.failures();
        }
        if (failures == 0) {
            EXPECT_EQ(outcome, std::make_pair(TRUE, DWORD{0}));
            EXPECT_EQ(failing, 2u);
            break;
        }
        EXPECT_EQ(outcome, std::make_pair(FALSE, DWORD{ERROR_ACCESS_DENIED}));
        EXPECT_EQ(world.pipeCalls, 0);
        EXPECT_EQ(spooler->opened(), spooler->closed());
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, RefusesNullArgumentsWithoutTouchingTheSpooler) {
    EXPECT_EQ(query(nullptr), std::make_pair(FALSE, DWORD{ERROR_INVALID_PARAMETER}));
    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusW(L"Label printer", nullptr), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_EQ(spooler->callCount(), 0u);
    EXPECT_EQ(world.pipeCalls, 0);
}

TEST_F(GetVornPrinterStatus, NarrowNamesAreWidenedByteForByte) {
    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusA("Caf\xE9 \x80\xFF", &record), TRUE);
    EXPECT_EQ(::GetLastError(), 0u);
    EXPECT_EQ(spooler->lastOpenedName(), L"Caf\u00E9 \u0080\u00FF");

    freshSpooler().fail("OpenPrinterW", ERROR_INVALID_PRINTER_NAME);
    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusA("Unknown", &record), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});

    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusA(nullptr, &record), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});

    freshSpooler();
    {
        kadrel::test::ScopedAllocationFailure failure;
        ::SetLastError(poison);
        EXPECT_EQ(GetVornPrinterStatusA("A printer name too long for the inline store", &record),
                  FALSE);
        EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    }
}

} // namespace
