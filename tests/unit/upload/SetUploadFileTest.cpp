#include "tests/unit/upload/SetUploadFileTest.h"

#include "harness/HeapProbe.h"
#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PortNameCases.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;

const std::wstring pipePrefix(protocol::uploadPipePrefix);
const std::wstring semaphorePrefix(protocol::uploadSemaphorePrefix);
const std::string done(protocol::uploadDone);

// A call that got some text back returns TRUE whatever the text says, and lastError carries the
// verdict: 0 for done, 1 for another text. Only the empty reply turns the result itself to FALSE.
struct ReplyCase {
    const char* what;
    std::string reply;
    BOOL result;
    DWORD lastError;
};

TEST_F(SetUploadFile, JudgesTheReply) {
    // A reply counts as done when it is a leading part of the finishing text, or that text with
    // one NUL: "f" and "fin" pass, while eight bytes ending in two NULs do not. That string is
    // given its length because a plain literal would end at its first NUL.
    const ReplyCase cases[] = {
        {"finish", done, TRUE, 0},
        {"finish and NUL", done + '\0', TRUE, 0},
        {"leading part", "fin", TRUE, 0},
        {"one byte", "f", TRUE, 0},
        {"six bytes differing in the last", "finisH", TRUE, 1},
        {"six bytes differing in the first", "Finish", TRUE, 1},
        {"eight bytes", std::string("finish\0\0", 8), TRUE, 1},
        {"other text", "failed: paper jam", TRUE, 1},
        {"full buffer", std::string(protocol::uploadReplyCapacity, 'x'), TRUE, 1},
        {"empty", "", FALSE, ERROR_NOT_READY},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.what);
        service.answers = {{0, c.reply}};
        service.pipeCalls = 0;
        EXPECT_EQ(upload(), (CallOutcome{c.result, c.lastError}));
        EXPECT_EQ(service.pipeCalls, 1);
    }
}

struct RetryCase {
    const char* what;
    DWORD error;
    // The retry limit is measured from before this wait, so waiting uses up retry time: after 1000
    // ms on the semaphore a missing pipe gets its one attempt and no second.
    DWORD semaphoreWaitMs;
    DWORD limitMs; // 0: not retried at all
};

TEST_F(SetUploadFile, RetriesWithinTheLimitsCountedFromBeforeTheWait) {
    const RetryCase cases[] = {
        {"no pipe", ERROR_FILE_NOT_FOUND, 0, 1000},
        {"broken pipe", ERROR_BROKEN_PIPE, 0, 60000},
        {"bad pipe", ERROR_BAD_PIPE, 0, 60000},
        {"no pipe after a short wait", ERROR_FILE_NOT_FOUND, 985, 1000},
        {"no pipe after a wait of 1000 ms", ERROR_FILE_NOT_FOUND, 1000, 0},
        {"broken pipe after a wait of 60000 ms", ERROR_BROKEN_PIPE, 60000, 0},
        {"bad pipe after a wait of 70000 ms", ERROR_BAD_PIPE, 70000, 0},
        {"pipe busy", ERROR_PIPE_BUSY, 0, 0},
        {"reply too long", ERROR_MORE_DATA, 0, 0},
        {"access denied", ERROR_ACCESS_DENIED, 0, 0},
    };
    // Each pipe stays as it is, however often it is asked.
    service.lastAnswerRepeats = true;
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.what);
        startAt(5000);
        service.answers = {{c.error, ""}};
        service.semaphoreWaitMs = c.semaphoreWaitMs;
        service.pipeCalls = 0;
        service.elapsedAtCall.clear();

        EXPECT_EQ(upload(), (CallOutcome{FALSE, c.error}));
        if (c.limitMs == 0) {
            EXPECT_EQ(service.pipeCalls, 1);
        } else {
            // Every attempt but the last started inside the limit, and the
            // last one ended past it.
            ASSERT_GE(service.pipeCalls, 2);
            EXPECT_LT(service.elapsedAtCall.back(), c.limitMs);
            EXPECT_GE(service.elapsedAtCall.back() + service.msPerPipeCall, c.limitMs);
        }
    }
}

TEST_F(SetUploadFile, SucceedsOnceThePipeRecovers) {
    service.answers = {
        {ERROR_FILE_NOT_FOUND, ""}, {ERROR_BROKEN_PIPE, ""}, {ERROR_BAD_PIPE, ""}, {0, done}};
    EXPECT_EQ(upload(), (CallOutcome{TRUE, 0}));
    EXPECT_EQ(service.pipeCalls, 4);
}

TEST_F(SetUploadFile, TickCountWrappingDuringTheRetriesDoesNoHarm) {
    startAt(0xFFFFFFFFu - 500);
    service.answers = {{ERROR_FILE_NOT_FOUND, ""}};
    service.lastAnswerRepeats = true;
    EXPECT_EQ(upload(), (CallOutcome{FALSE, ERROR_FILE_NOT_FOUND}));
    EXPECT_EQ(service.pipeCalls, 100);

    startAt(0xFFFFFFFFu - 30000);
    service.pipeCalls = 0;
    service.msPerPipeCall = 1000;
    service.answers = {{ERROR_BROKEN_PIPE, ""}};
    EXPECT_EQ(upload(), (CallOutcome{FALSE, ERROR_BROKEN_PIPE}));
    EXPECT_EQ(service.pipeCalls, 60);
}

TEST_F(SetUploadFile, NamesThePipeAndTheSemaphoreAfterThePort) {
    service.answers = {{0, done}};
    const std::wstring longPort(300, L'p');
    // Only the semaphore name is cut to this many characters of the port; the pipe name gets all
    // 300. The ports of limit and limit - 1 characters show that nothing is lost at the edge.
    constexpr std::size_t limit = protocol::semaphorePortLimit;
    const struct {
        std::wstring port;
        std::wstring semaphore;
    } cases[] = {
        {L"USB001", semaphorePrefix + L"USB001"},
        {L"", semaphorePrefix},
        {longPort, semaphorePrefix + longPort.substr(0, limit)},
        {longPort.substr(0, limit), semaphorePrefix + longPort.substr(0, limit)},
        {longPort.substr(0, limit - 1), semaphorePrefix + longPort.substr(0, limit - 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port.size());
        EXPECT_EQ(upload(c.port.c_str()), (CallOutcome{TRUE, 0}));
        EXPECT_EQ(service.pipeName, pipePrefix + c.port);
        EXPECT_EQ(service.semaphoreName, c.semaphore);
    }
}

TEST_F(SetUploadFile, TakesTheSemaphoreOnceAndClosesIt) {
    service.answers = {{0, done}};
    upload();
    EXPECT_FALSE(service.securityAttributesGiven);
    // A new semaphore with count 0 is not signaled, so the infinite wait ends only when another
    // party releases it, and the maximum of 1 lets one waiter through per release.
    EXPECT_EQ(service.initialCount, 0);
    EXPECT_EQ(service.maximumCount, 1);
    EXPECT_EQ(service.waits, 1);
    EXPECT_EQ(service.waitedOn, fakeSemaphore);
    EXPECT_EQ(service.waitTimeout, INFINITE);
    EXPECT_EQ(service.closes, 1);
}

TEST_F(SetUploadFile, GoesOnWhenTheSemaphoreCannotBeMade) {
    service.answers = {{0, done}};
    service.semaphoreFails = true;
    EXPECT_EQ(upload(), (CallOutcome{TRUE, 0}));
    // The wait is still made once after the failed creation, but there is no handle to close.
    EXPECT_EQ(service.waits, 1);
    EXPECT_EQ(service.closes, 0);
}

TEST_F(SetUploadFile, SendsTheAddressesOfTheTextsNotTheTexts) {
    service.answers = {{0, done}};
    const wchar_t file[] = L"C:\\jobs\\label.prn";
    const wchar_t parameter[] = L"speed=4";
    upload(L"USB001", file, parameter);
    // The request is two 64-bit addresses, the file first and then the parameter: 2 * 8 = 16
    // bytes. The texts are not in it, so the caller's strings must stay alive until the pipe call
    // is over.
    ASSERT_EQ(service.request.size(), 16u);
    std::uint64_t addresses[2];
    std::memcpy(addresses, service.request.data(), 16);
    EXPECT_EQ(addresses[0], reinterpret_cast<std::uintptr_t>(file));
    EXPECT_EQ(addresses[1], reinterpret_cast<std::uintptr_t>(parameter));

    // Unlike a null port, a null text is not refused; it travels as address 0.
    EXPECT_EQ(upload(L"USB001", nullptr, nullptr), (CallOutcome{TRUE, 0}));
    std::memcpy(addresses, service.request.data(), 16);
    EXPECT_EQ(addresses[0], 0u);
    EXPECT_EQ(addresses[1], 0u);
}

TEST_F(SetUploadFile, RefusesANullPortNameWithoutTouchingAnything) {
    EXPECT_EQ(upload(nullptr), (CallOutcome{FALSE, ERROR_INVALID_PARAMETER}));
    EXPECT_EQ(service.pipeCalls, 0);
    EXPECT_EQ(service.waits, 0);
    EXPECT_TRUE(service.semaphoreName.empty());
}

TEST_F(SetUploadFile, RefusesPortNamesThatLeaveThePipeNamespaceBeforeTheWait) {
    service.answers = {{0, done}};
    for (const auto& c : portNameCases) {
        SCOPED_TRACE(std::string(c.port.begin(), c.port.end()));
        service.pipeCalls = 0;
        service.waits = 0;
        // A name left from an accepted case would make the empty() check of a refused one fail.
        service.pipeName.clear();
        service.semaphoreName.clear();
        if (c.refused) {
            EXPECT_EQ(upload(c.port.c_str()), (CallOutcome{FALSE, ERROR_INVALID_NAME}));
            EXPECT_TRUE(service.semaphoreName.empty()) << "no semaphore is made";
            EXPECT_EQ(service.waits, 0);
            EXPECT_EQ(service.pipeCalls, 0);
        } else {
            EXPECT_EQ(upload(c.port.c_str()), (CallOutcome{TRUE, 0}));
            EXPECT_EQ(service.pipeName, pipePrefix + c.port);
            // No cut is expected here, so an accepted port in portNameCases may have at most
            // semaphorePortLimit characters.
            EXPECT_EQ(service.semaphoreName, semaphorePrefix + c.port);
        }
    }
}

TEST_F(SetUploadFile, ReportsExhaustedMemoryAsAccessDenied) {
    service.answers = {{0, done}};
    // A pipe name of a usual length is built on the stack; only one whose
    // prefix, port and NUL are beyond MAX_PATH characters (from a port of
    // 224 characters on) is a heap block, the call's only one.
    const std::wstring longPort(300, L'p');
    // By the 224 above, the prefix has 36 characters: 36 + 224 + 1 for the NUL is 261, one more
    // than MAX_PATH (260).
    const std::size_t firstTooLong = MAX_PATH - pipePrefix.size();
    for (const std::size_t length : {firstTooLong, longPort.size()}) {
        SCOPED_TRACE(length);
        const std::wstring port = longPort.substr(0, length);
        const auto before = liveHeapBlocks();
        {
            ScopedAllocationFailure failure;
            EXPECT_EQ(upload(port.c_str()), (CallOutcome{FALSE, ERROR_ACCESS_DENIED}));
        }
        EXPECT_EQ(service.pipeCalls, 0);
        EXPECT_EQ(service.waits, 0);
        EXPECT_EQ(liveHeapBlocks(), before);
    }
}

class SetUploadFileNarrow : public SetUploadFile {
protected:
    CallOutcome uploadNarrow(const char* port, const char* file, const char* parameter) {
        service.replay();
        return kadrel::tools::observeCall([&] { return SetUploadFileA(port, file, parameter); });
    }
};

TEST_F(SetUploadFileNarrow, WidensEachByteToTheCodeUnitOfTheSameValue) {
    service.answers = {{0, done}};
    // A byte becomes the code unit of its own value, with no code page and no sign extension: 0x80
    // gives U+0080, not the euro sign of Windows-1252, and 0xE9 gives U+00E9, not 0xFFE9.
    EXPECT_EQ(uploadNarrow("USB\xE9", "C:\\caf\xE9.prn", "\x01\x7F\x80\xFF"),
              (CallOutcome{TRUE, 0}));
    EXPECT_EQ(service.pipeName, pipePrefix + L"USB\u00E9");
    EXPECT_EQ(service.semaphoreName, semaphorePrefix + L"USB\u00E9");
    EXPECT_EQ(service.filePathSeen, L"C:\\caf\u00E9.prn");
    EXPECT_EQ(service.parameterSeen, std::wstring(L"\x01\x7F\x80\xFF"));
}

TEST_F(SetUploadFileNarrow, PassesNullsOnAndKeepsTheWideOutcome) {
    service.answers = {{0, "other"}};
    EXPECT_EQ(uploadNarrow("USB001", nullptr, nullptr), (CallOutcome{TRUE, 1}));
    EXPECT_EQ(service.filePathSeen, L"<null>");
    EXPECT_EQ(service.parameterSeen, L"<null>");

    service.answers = {{ERROR_PIPE_BUSY, ""}};
    EXPECT_EQ(uploadNarrow("USB001", "f", "p"), (CallOutcome{FALSE, ERROR_PIPE_BUSY}));

    EXPECT_EQ(uploadNarrow(nullptr, "f", "p"), (CallOutcome{FALSE, ERROR_INVALID_PARAMETER}));
}

TEST_F(SetUploadFileNarrow, ReportsAFailedCopyAsAccessDenied) {
    // The service's own records must not allocate inside the failure scope, or they would be
    // counted as allocations of the call.
    service.reserveRecords();
    const auto before = liveHeapBlocks();
    // The three copies share one block, and the pipe name of a usual length
    // is built on the stack: that block is the call's only allocation.
    for (std::size_t failing = 0;; ++failing) {
        SCOPED_TRACE(failing);
        service.pipeCalls = 0;
        CallOutcome outcome;
        std::size_t failures;
        {
            ScopedAllocationFailure failure(failing);
            outcome = uploadNarrow("USB001-first-floor", "C:\\jobs\\label.prn", "copies=1;speed=4");
            failures = failure.failures();
        }
        if (failures == 0) {
            EXPECT_EQ(outcome, (CallOutcome{TRUE, 0}));
            EXPECT_EQ(failing, 1u);
            break;
        }
        EXPECT_EQ(outcome, (CallOutcome{FALSE, ERROR_ACCESS_DENIED}));
        EXPECT_EQ(service.pipeCalls, 0);
    }
    EXPECT_EQ(liveHeapBlocks(), before);
}

} // namespace
} // namespace kadrel::test
