#include "tests/unit/status/GetVornPrinterStatusTest.h"

#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PortNameCases.h"

#include <gtest/gtest.h>

#include <string>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;

const std::wstring pipePrefix(protocol::statusPipePrefix);

TEST_F(GetVornPrinterStatus, AsksThePortsStatusPipeAndFillsTheRecord) {
    EXPECT_EQ(query(), (CallOutcome{TRUE, 0}));
    EXPECT_EQ(spooler->lastOpenedName(), L"Label printer");
    const auto* defaults =
        reinterpret_cast<const PRINTER_DEFAULTSW*>(spooler->last("OpenPrinterW").arguments[2]);
    EXPECT_EQ(defaults->DesiredAccess, DWORD{PRINTER_ALL_ACCESS});
    EXPECT_STREQ(defaults->pDatatype, L"RAW");
    // Index 0 is the level here, as the handle is not in this list, whereas index 2 for
    // OpenPrinterW is its third parameter, the defaults.
    EXPECT_EQ(spooler->last("GetPrinterW").arguments[0], 2u) << "level 2";
    EXPECT_EQ(world.pipeName, pipePrefix + FakeSpooler::infoText);
    EXPECT_EQ(world.request, protocol::statusRequest);
    EXPECT_EQ(world.instanceWait, 1000u);
    // Together with the single close below, this fixes the order: the printer is closed after the
    // exchange, not before it.
    EXPECT_TRUE(world.printerOpenDuringExchange);
    EXPECT_EQ(spooler->closed(), 1);

    EXPECT_EQ(record.value3, 7u);
    EXPECT_EQ(record.byte1, 2);
    EXPECT_EQ(record.dataLength, 2u);
    EXPECT_EQ(record.data[0], 0xAB);
    EXPECT_EQ(record.data[1], 0xCD);
    // With dataLength 2, this is the first byte past the data.
    EXPECT_EQ(record.data[2], 0xCC);
    EXPECT_EQ(record.reserved[0], 0xCC);
}

TEST_F(GetVornPrinterStatus, ReportsAnUnusableReplyOrAFailedPipeCall) {
    Reply tooLong = validReply();
    tooLong.push_back(1);
    Reply tooShort = validReply();
    tooShort.pop_back();
    Reply tooMuchData = validReply();
    // One more than the record's data can hold: 65 for a capacity of 64. The reply keeps its
    // proper size, so only the length check can refuse it.
    tooMuchData[protocol::replyField("dataLength").replyOffset] = protocol::dataCapacity + 1;
    const struct {
        const char* what;
        DWORD error;
        Reply reply;
        DWORD lastError;
    } cases[] = {
        {"191 bytes", 0, tooShort, ERROR_NOT_READY},
        {"nothing", 0, Reply{}, ERROR_NOT_READY},
        {"192 zero bytes", 0, Reply(protocol::statusReplySize, 0), ERROR_NOT_READY},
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
        EXPECT_EQ(query(), (CallOutcome{FALSE, c.lastError}));
        // One call shows that none of these outcomes is retried, unlike a missing pipe.
        EXPECT_EQ(world.pipeCalls, 1);
        // The record is not reset between the cases, so a write by any earlier case would show
        // here as well.
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, WaitsUpToOneSecondForThePipeToAppear) {
    world.answers = {{ERROR_FILE_NOT_FOUND, ""}};
    world.lastAnswerRepeats = true;
    EXPECT_EQ(query(), (CallOutcome{FALSE, ERROR_FILE_NOT_FOUND}));
    EXPECT_EQ(world.pipeCalls, 100);
    EXPECT_TRUE(untouched(record));

    // Across a wrap of the tick count as well.
    startAt(0xFFFFFFFFu - 300);
    world.pipeCalls = 0;
    EXPECT_EQ(query(), (CallOutcome{FALSE, ERROR_FILE_NOT_FOUND}));
    EXPECT_EQ(world.pipeCalls, 100);

    world.answers = {{ERROR_FILE_NOT_FOUND, ""}, {ERROR_FILE_NOT_FOUND, ""}, {0, validReply()}};
    world.lastAnswerRepeats = false;
    EXPECT_EQ(query(), (CallOutcome{TRUE, 0}));
}

TEST_F(GetVornPrinterStatus, RetriesAMissingPipeOnlyWhileLessThan1000MsHavePassed) {
    // Each attempt takes as long as the case says: the first one fails with
    // that much time elapsed since the start.
    const struct {
        DWORD elapsedAtFirstFailure;
        int pipeCalls;
    } cases[] = {{999, 2}, {1000, 1}, {1001, 1}};
    world.answers = {{ERROR_FILE_NOT_FOUND, ""}};
    world.lastAnswerRepeats = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsedAtFirstFailure);
        startAt(1000);
        world.msPerPipeCall = c.elapsedAtFirstFailure;
        world.pipeCalls = 0;
        EXPECT_EQ(query(), (CallOutcome{FALSE, ERROR_FILE_NOT_FOUND}));
        EXPECT_EQ(world.pipeCalls, c.pipeCalls);
    }
}

TEST_F(GetVornPrinterStatus, ReportsEveryFailureBeforeTheExchangeAsAccessDenied) {
    const struct {
        const char* what;
        void (*arrange)(FakeSpooler&);
        // Successful opens, and so the closes expected too: 0 when the open itself fails, 1 when a
        // later step does.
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
        // A fresh fake drops the failure arranged by the previous case and starts the open and
        // close counts at 0.
        c.arrange(freshSpooler());
        world.pipeCalls = 0;
        EXPECT_EQ(query(), (CallOutcome{FALSE, ERROR_ACCESS_DENIED}));
        EXPECT_EQ(spooler->opened(), c.opens);
        EXPECT_EQ(spooler->closed(), c.opens);
        EXPECT_EQ(world.pipeCalls, 0);
        EXPECT_TRUE(untouched(record));
    }
}

TEST_F(GetVornPrinterStatus, RefusesPortNamesThatLeaveThePipeNamespaceAndClosesThePrinter) {
    for (const auto& c : portNameCases) {
        SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
        freshSpooler().portName = c.port.c_str();
        world.pipeCalls = 0;
        world.pipeName.clear();
        // Accepted names fill the record, so it must be poisoned again before a refused one can be
        // checked for leaving it untouched.
        record = poisonedRecord();
        if (c.refused) {
            EXPECT_EQ(query(), (CallOutcome{FALSE, ERROR_INVALID_NAME}));
            EXPECT_EQ(world.pipeCalls, 0);
            EXPECT_TRUE(untouched(record));
        } else {
            EXPECT_EQ(query(), (CallOutcome{TRUE, 0}));
            EXPECT_EQ(world.pipeName, pipePrefix + c.port);
        }
        // Holds for both kinds of name: the port is known only once the printer has been opened,
        // and a refusal must still close it.
        EXPECT_EQ(spooler->opened(), 1);
        EXPECT_EQ(spooler->closed(), 1);
    }
}

TEST_F(GetVornPrinterStatus, ReportsExhaustedMemoryAsAccessDenied) {
    objects.failFrom(0);
    EXPECT_EQ(query(), (CallOutcome{FALSE, ERROR_ACCESS_DENIED}));
    EXPECT_EQ(spooler->opened(), 0);
    // Needed before the loop below, which makes allocations fail by other means and expects each
    // case to succeed in the end.
    objects.stopFailing();

    // Every allocation of the call in turn: the record buffer, and the pipe
    // name only when it is too long to be built on the stack (prefix, port
    // and NUL beyond MAX_PATH characters: from a port of 224 characters on).
    // The printer name is not copied.
    const std::wstring longPort(300, L'p');
    // The longest port that still fits: a prefix of 36 characters, 223 of port and the NUL make
    // exactly 260. The next string has 224 and needs 261, so it takes a second allocation.
    const std::wstring fitsInPlace = longPort.substr(0, MAX_PATH - 1 - pipePrefix.size());
    const std::wstring oneTooLong = longPort.substr(0, fitsInPlace.size() + 1);
    const struct {
        const wchar_t* port;
        std::size_t allocations;
    } cases[] = {
        {nullptr, 1},
        {fitsInPlace.c_str(), 1},
        {oneTooLong.c_str(), 2},
        {longPort.c_str(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.allocations);
        record = poisonedRecord();
        // Each round lets the allocation with this index fail, until a round in which nothing
        // failed; the index then equals the number of allocations. With two of them, rounds 0 and
        // 1 fail and round 2 succeeds.
        for (std::size_t failing = 0;; ++failing) {
            SCOPED_TRACE(failing);
            freshSpooler().portName = c.port;
            world.pipeCalls = 0;
            // Declared outside the inner block so that the checks run after the allocation failure
            // has ended.
            CallOutcome outcome;
            std::size_t failures;
            {
                ScopedAllocationFailure failure(failing);
                outcome = query(L"A printer name too long for the inline store");
                failures = failure.failures();
            }
            if (failures == 0) {
                EXPECT_EQ(outcome, (CallOutcome{TRUE, 0}));
                EXPECT_EQ(failing, c.allocations);
                // With a null port the fake uses a port name of its own, so there is nothing here
                // to compare with.
                if (c.port != nullptr) {
                    EXPECT_EQ(world.pipeName, pipePrefix + c.port) << "the whole port";
                }
                break;
            }
            EXPECT_EQ(outcome, (CallOutcome{FALSE, ERROR_ACCESS_DENIED}));
            EXPECT_EQ(world.pipeCalls, 0);
            // Compared with each other and not with a number, so the check holds whether the
            // allocation failed before or after the open.
            EXPECT_EQ(spooler->opened(), spooler->closed());
            EXPECT_TRUE(untouched(record));
        }
    }
}

TEST_F(GetVornPrinterStatus, RefusesNullArgumentsWithoutTouchingTheSpooler) {
    EXPECT_EQ(query(nullptr), (CallOutcome{FALSE, ERROR_INVALID_PARAMETER}));
    ::SetLastError(lastErrorPoison);
    EXPECT_EQ(GetVornPrinterStatusW(L"Label printer", nullptr), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    // The spooler is not renewed between the two calls, so this covers the null name as well as
    // the null record.
    EXPECT_EQ(spooler->callCount(), 0u);
    EXPECT_EQ(world.pipeCalls, 0);
}

// The names are too long for a string's inline store, so that each wide copy
// is a heap block whose free (which leaves a last-error value of its own)
// must come before the outcome is set.
TEST_F(GetVornPrinterStatus, NarrowNamesAreWidenedByteForByte) {
    ::SetLastError(lastErrorPoison);
    EXPECT_EQ(GetVornPrinterStatusA("Caf\xE9 printer \x80\xFF", &record), TRUE);
    EXPECT_EQ(::GetLastError(), 0u);
    // Each byte becomes the character of the same number, with no code page involved: 0x80 gives
    // U+0080. Widening a signed char directly would turn 0xFF into 0xFFFF.
    EXPECT_EQ(spooler->lastOpenedName(), L"Caf\u00E9 printer \u0080\u00FF");

    freshSpooler().fail("OpenPrinterW", ERROR_INVALID_PRINTER_NAME);
    ::SetLastError(lastErrorPoison);
    EXPECT_EQ(GetVornPrinterStatusA("Unknown printer", &record), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});

    ::SetLastError(lastErrorPoison);
    EXPECT_EQ(GetVornPrinterStatusA(nullptr, &record), FALSE);
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_INVALID_PARAMETER});

    // Drops the failing open arranged above, so that the error below can come only from the failed
    // allocation.
    freshSpooler();
    {
        ScopedAllocationFailure failure;
        ::SetLastError(lastErrorPoison);
        EXPECT_EQ(GetVornPrinterStatusA("A printer name too long for the inline store", &record),
                  FALSE);
        EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    }
}

} // namespace
} // namespace kadrel::test
