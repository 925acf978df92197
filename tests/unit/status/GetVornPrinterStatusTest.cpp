#include "kadrel.h"

#include "tests/unit/status/PoisonedRecord.h"

#include "tests/unit/support/FrameworkTest.h"
#include "tests/unit/support/HeapProbe.h"
#include "tests/unit/support/KernelCallsOverride.h"
#include "tests/unit/support/SpoolerCallsOverride.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using kadrel::test::poisonedRecord;
using kadrel::test::untouched;

constexpr DWORD poison = 0xDEADBEEF;
const std::wstring pipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";
HANDLE const fakePrinter = reinterpret_cast<HANDLE>(0x9A11);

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

// The spooler, the service and the clock as the status query sees them.
// Captureless fakes reach this state through a static pointer.
struct FakeWorld {
    // Spooler
    DWORD openError = 0;
    DWORD sizeQueryError = ERROR_INSUFFICIENT_BUFFER;
    bool answerGrows = false;
    const wchar_t* portName = L"USB001";
    std::wstring openedName;
    DWORD desiredAccess = 0;
    std::wstring dataType;
    int opens = 0;
    int closes = 0;

    // Service
    std::vector<std::pair<DWORD, Reply>> answers{{0, validReply()}}; // the last one repeats
    std::size_t nextAnswer = 0;
    std::wstring pipeName;
    std::string request;
    DWORD instanceWait = 0;
    int pipeCalls = 0;
    bool printerOpenDuringExchange = false;

    // Clock
    DWORD now = 1000;
    DWORD start = 1000;
    DWORD msPerPipeCall = 10;

    static inline FakeWorld* current = nullptr;
};

constexpr DWORD recordSize = sizeof(PRINTER_INFO_2W) + 64;

BOOL WINAPI fakeOpenPrinter(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
    FakeWorld& w = *FakeWorld::current;
    w.openedName = name;
    w.desiredAccess = defaults->DesiredAccess;
    w.dataType = defaults->pDatatype;
    if (w.openError != 0) {
        ::SetLastError(w.openError);
        return FALSE;
    }
    ++w.opens;
    *printer = fakePrinter;
    return TRUE;
}

BOOL WINAPI fakeClosePrinter(HANDLE printer) {
    EXPECT_EQ(printer, fakePrinter);
    ++FakeWorld::current->closes;
    return TRUE;
}

// Level 2 only: the record, with the port name behind it in the same block.
BOOL WINAPI fakeGetPrinter(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    FakeWorld& w = *FakeWorld::current;
    EXPECT_EQ(level, 2u);
    if (buffer == nullptr) {
        *needed = recordSize;
        ::SetLastError(w.sizeQueryError);
        return FALSE;
    }
    if (w.answerGrows || size < recordSize) {
        *needed = recordSize + 2;
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* record = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    *record = PRINTER_INFO_2W{};
    if (w.portName != nullptr) {
        auto* text = reinterpret_cast<wchar_t*>(buffer + sizeof(PRINTER_INFO_2W));
        wcscpy(text, w.portName);
        record->pPortName = text;
    }
    return TRUE;
}

BOOL WINAPI fakeCallNamedPipe(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                              LPDWORD bytesRead, DWORD timeout) {
    FakeWorld& w = *FakeWorld::current;
    ++w.pipeCalls;
    w.pipeName = name;
    w.request.assign(static_cast<const char*>(in), inSize);
    w.instanceWait = timeout;
    w.printerOpenDuringExchange = w.opens > w.closes;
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
        auto& spooler = spooler_.calls();
        spooler.openPrinter = &fakeOpenPrinter;
        spooler.closePrinter = &fakeClosePrinter;
        spooler.getPrinter = &fakeGetPrinter;
        auto& kernel = kernel_.calls();
        kernel.callNamedPipe = &fakeCallNamedPipe;
        kernel.getTickCount = &fakeTickCount;
    }
    ~GetVornPrinterStatus() override {
        // Whatever happened, every object made is gone and the printer closed.
        EXPECT_EQ(objects.allocations(), objects.frees());
        EXPECT_EQ(world.opens, world.closes);
        FakeWorld::current = nullptr;
    }

    void startAt(DWORD tick) { world.now = world.start = tick; }

    // Runs the wide function and gives its result and last-error value. What
    // the fakes record is given room first, so that every heap block made
    // during the call is the library's and must be gone when it returns.
    std::pair<BOOL, DWORD> query(const wchar_t* name = L"Label printer") {
        world.nextAnswer = 0;
        world.openedName.reserve(512);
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
    PrinterStatusRecord record = poisonedRecord();
    kadrel::test::ObjectHeapProbe objects;

private:
    kadrel::test::SpoolerCallsOverride spooler_;
    kadrel::test::KernelCallsOverride kernel_;
};

TEST_F(GetVornPrinterStatus, AsksThePortsStatusPipeAndFillsTheRecord) {
    EXPECT_EQ(query(), std::make_pair(TRUE, DWORD{0}));
    EXPECT_EQ(world.openedName, L"Label printer");
    EXPECT_EQ(world.desiredAccess, DWORD{PRINTER_ALL_ACCESS});
    EXPECT_EQ(world.dataType, L"RAW");
    EXPECT_EQ(world.pipeName, pipePrefix + L"USB001");
    EXPECT_EQ(world.request, std::string("status", 7));
    EXPECT_EQ(world.instanceWait, 1000u);
    EXPECT_TRUE(world.printerOpenDuringExchange);
    EXPECT_EQ(world.closes, 1);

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
    const struct {
        const char* what;
        void (*arrange)(FakeWorld&);
        int opens;
    } cases[] = {
        {"unknown printer", [](FakeWorld& w) { w.openError = ERROR_INVALID_PRINTER_NAME; }, 0},
        {"access refused", [](FakeWorld& w) { w.openError = ERROR_ACCESS_DENIED; }, 0},
        {"level unavailable", [](FakeWorld& w) { w.sizeQueryError = ERROR_INVALID_LEVEL; }, 1},
        {"answer grew", [](FakeWorld& w) { w.answerGrows = true; }, 1},
        {"no port name", [](FakeWorld& w) { w.portName = nullptr; }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        world = FakeWorld{};
        c.arrange(world);
        EXPECT_EQ(query(), std::make_pair(FALSE, DWORD{ERROR_ACCESS_DENIED}));
        EXPECT_EQ(world.opens, c.opens);
        EXPECT_EQ(world.closes, c.opens);
        EXPECT_EQ(world.pipeCalls, 0);
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, ReportsExhaustedMemoryAsAccessDenied) {
    objects.failFrom(0);
    EXPECT_EQ(query(), std::make_pair(FALSE, DWORD{ERROR_ACCESS_DENIED}));
    EXPECT_EQ(world.opens, 0);
    objects.stopFailing();

    // Every allocation of the call in turn: the strings and the record buffer.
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
            EXPECT_GE(failing, 3u);
            break;
        }
        EXPECT_EQ(outcome, std::make_pair(FALSE, DWORD{ERROR_ACCESS_DENIED}));
        EXPECT_EQ(world.pipeCalls, 0);
        EXPECT_EQ(world.opens, world.closes);
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, RefusesNullArgumentsWithoutTouchingTheSpooler) {
    EXPECT_EQ(query(nullptr), std::make_pair(FALSE, DWORD{ERROR_INVALID_PARAMETER}));
    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusW(L"Label printer", nullptr), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    EXPECT_TRUE(world.openedName.empty());
    EXPECT_EQ(world.pipeCalls, 0);
}

TEST_F(GetVornPrinterStatus, NarrowNamesAreWidenedByteForByte) {
    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusA("Caf\xE9 \x80\xFF", &record), TRUE);
    EXPECT_EQ(::GetLastError(), 0u);
    EXPECT_EQ(world.openedName, L"Caf\u00E9 \u0080\u00FF");

    world.openError = ERROR_INVALID_PRINTER_NAME;
    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusA("Unknown", &record), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});

    ::SetLastError(poison);
    EXPECT_EQ(GetVornPrinterStatusA(nullptr, &record), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});

    world.openError = 0;
    {
        kadrel::test::ScopedAllocationFailure failure;
        ::SetLastError(poison);
        EXPECT_EQ(GetVornPrinterStatusA("A printer name too long for the inline store", &record),
                  FALSE);
        EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    }
}

} // namespace
