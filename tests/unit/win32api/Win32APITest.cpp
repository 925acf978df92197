#include "spooler/Win32API.h"

#include "core/StackTraceManager.h"
#include "harness/FakeSpooler.h"
#include "harness/HeapProbe.h"
#include "spooler/Win32APIException.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;
using namespace com::VornDelvarine::win32api;

using Arguments = std::vector<std::uintptr_t>;
// Stands for an argument the test cannot know, such as a wrapper's local.
constexpr std::uintptr_t anyArgument = ~std::uintptr_t{0};

// Pointers and numbers become one comparable type. A literal 0 given to argumentsOf() arrives here
// as an int parameter, which is no longer a null pointer constant, so it takes the number overload
// without ambiguity.
std::uintptr_t asArgument(const volatile void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}
std::uintptr_t asArgument(std::uintptr_t number) {
    return number;
}
template <typename... Args>
Arguments argumentsOf(Args... args) {
    return {asArgument(args)...};
}

// What the wrappers are called with. Static, so that the table of cases can
// name the addresses the spooler must be given; the printer is the one
// handle the uniform spooler holds open.
HANDLE const printer = FakeSpooler::uniformPrinter;
wchar_t printerName[] = L"Vorn Office";
HANDLE openedPrinter;
PRINTER_DEFAULTSW defaults;
BYTE record[64];
DWORD needed;
DWORD valueType;
DWORD written;
const wchar_t keyName[] = L"PrinterDriverData";
const wchar_t valueName[] = L"Model";
constexpr DWORD jobId = 9;

// The function name alone does not identify a wrapper: GetPrinterW serves both GetPrinter and
// GetPrinterInfoSize. Rows are therefore looked up by id, which no two rows share.
struct WrapperCase {
    const char* wrapper;
    std::uint64_t (*call)(StackTraceManager&); // the wrapper's result, 0 for none
    const char* function;
    Arguments arguments;
    Win32APIId id;
    Win32APIResultType type;
    // 7 is the spooler's BOOL passed on as it is, not turned into 1; 42 is the job id and 256 the
    // needed size.
    std::uint64_t successResult; // when the spooler answers as in SpoolerWrappers
};

std::vector<WrapperCase> wrapperCases() {
    return {
        {"com::VornDelvarine::win32api::Win32API_OpenPrinter",
         [](StackTraceManager& m) -> std::uint64_t {
             Win32API_OpenPrinter(m, printerName, &openedPrinter, &defaults);
             return 0;
         },
         "OpenPrinterW", argumentsOf(printerName, &openedPrinter, &defaults),
         Win32APIId::OpenPrinter, ResultType_bool, 0},
        {"com::VornDelvarine::win32api::Win32API_StartDocPrinter",
         [](StackTraceManager& m) -> std::uint64_t {
             return Win32API_StartDocPrinter(m, printer, 1, record);
         },
         "StartDocPrinterW", argumentsOf(printer, 1, record), Win32APIId::StartDocPrinter,
         ResultType_UINT32, 42},
        {"com::VornDelvarine::win32api::Win32API_StartPagePrinter",
         [](StackTraceManager& m) -> std::uint64_t {
             return Win32API_StartPagePrinter(m, printer);
         },
         "StartPagePrinter", argumentsOf(printer), Win32APIId::StartPagePrinter, ResultType_bool,
         7},
        {"com::VornDelvarine::win32api::Win32API_EndPagePrinter",
         [](StackTraceManager& m) -> std::uint64_t { return Win32API_EndPagePrinter(m, printer); },
         "EndPagePrinter", argumentsOf(printer), Win32APIId::EndPagePrinter, ResultType_bool, 7},
        {"com::VornDelvarine::win32api::Win32API_EndDocPrinter",
         [](StackTraceManager& m) -> std::uint64_t { return Win32API_EndDocPrinter(m, printer); },
         "EndDocPrinter", argumentsOf(printer), Win32APIId::EndDocPrinter, ResultType_bool, 7},
        {"com::VornDelvarine::win32api::Win32API_WritePrinter",
         [](StackTraceManager& m) -> std::uint64_t {
             Win32API_WritePrinter(m, printer, record, 5, &written);
             return 0;
         },
         "WritePrinter", argumentsOf(printer, record, 5, &written), Win32APIId::WritePrinter,
         ResultType_bool, 0},
        {"com::VornDelvarine::win32api::Win32API_GetPrinterDataEx",
         [](StackTraceManager& m) -> std::uint64_t {
             Win32API_GetPrinterDataEx(m, printer, keyName, valueName, &valueType, record,
                                       sizeof record, &needed);
             return 0;
         },
         "GetPrinterDataExW",
         argumentsOf(printer, keyName, valueName, &valueType, record, sizeof record, &needed),
         Win32APIId::GetPrinterDataEx, ResultType_INT32, 0},
        {"com::VornDelvarine::win32api::Win32API_GetPrinterDataExSize",
         [](StackTraceManager& m) -> std::uint64_t {
             // The query passes no buffer: type, buffer and size are 0. The last argument is the
             // address of a local inside the wrapper, which the row can only leave open as
             // anyArgument.
             return Win32API_GetPrinterDataExSize(m, printer, keyName, valueName);
         },
         "GetPrinterDataExW", argumentsOf(printer, keyName, valueName, 0, 0, 0, anyArgument),
         Win32APIId::GetPrinterDataExSize, ResultType_INT32, 256},
        {"com::VornDelvarine::win32api::Win32API_DeletePrinter",
         [](StackTraceManager& m) -> std::uint64_t { return Win32API_DeletePrinter(m, printer); },
         "DeletePrinter", argumentsOf(printer), Win32APIId::DeletePrinter, ResultType_bool, 7},
        {"com::VornDelvarine::win32api::Win32API_GetPrinter",
         [](StackTraceManager& m) -> std::uint64_t {
             Win32API_GetPrinter(m, printer, 2, record, sizeof record, &needed);
             return 0;
         },
         "GetPrinterW", argumentsOf(printer, 2, record, sizeof record, &needed),
         Win32APIId::GetPrinter, ResultType_bool, 0},
        {"com::VornDelvarine::win32api::Win32API_GetPrinterInfoSize",
         [](StackTraceManager& m) -> std::uint64_t {
             return Win32API_GetPrinterInfoSize(m, printer, 2);
         },
         "GetPrinterW", argumentsOf(printer, 2, 0, 0, anyArgument), Win32APIId::GetPrinterInfoSize,
         ResultType_bool, 256},
        {"com::VornDelvarine::win32api::Win32API_SetPrinter",
         [](StackTraceManager& m) -> std::uint64_t {
             // The two numbers differ, 2 and 3, so that exchanging the level and the command would
             // show.
             return Win32API_SetPrinter(m, printer, 2, record, 3);
         },
         "SetPrinterW", argumentsOf(printer, 2, record, 3), Win32APIId::SetPrinter, ResultType_bool,
         7},
        {"com::VornDelvarine::win32api::Win32API_GetJob",
         [](StackTraceManager& m) -> std::uint64_t {
             Win32API_GetJob(m, printer, jobId, 1, record, sizeof record, &needed);
             return 0;
         },
         "GetJobW", argumentsOf(printer, jobId, 1, record, sizeof record, &needed),
         Win32APIId::GetJob, ResultType_bool, 0},
        {"com::VornDelvarine::win32api::Win32API_GetJobInfoSize",
         [](StackTraceManager& m) -> std::uint64_t {
             return Win32API_GetJobInfoSize(m, printer, jobId, 2);
         },
         "GetJobW", argumentsOf(printer, jobId, 2, 0, 0, anyArgument), Win32APIId::GetJobInfoSize,
         ResultType_bool, 256},
        {"com::VornDelvarine::win32api::Win32API_SetJob",
         [](StackTraceManager& m) -> std::uint64_t {
             return Win32API_SetJob(m, printer, jobId, 1, record, JOB_CONTROL_DELETE);
         },
         "SetJobW", argumentsOf(printer, jobId, 1, record, JOB_CONTROL_DELETE), Win32APIId::SetJob,
         ResultType_bool, 7},
    };
}

// Returns a reference into the vector passed in, so that vector must outlive its use. An id
// without a row is a mistake in the test and throws instead of yielding some default row.
const WrapperCase& caseOf(const std::vector<WrapperCase>& cases, Win32APIId id) {
    for (const WrapperCase& c : cases) {
        if (c.id == id) {
            return c;
        }
    }
    throw std::logic_error("no such wrapper case");
}

// Holds copies, since the exception is gone once the catch block in run() ends.
struct Thrown {
    Win32APIId id;
    Win32APIResult result;
    DWORD lastError;
};

// What a wrapper did: the value it returned, or what it threw.
struct WrapperResult {
    std::uint64_t returned = 0;
    std::optional<Thrown> thrown;
};

// Wrappers called from a caller two entries deep.
class SpoolerWrappers : public ::testing::Test {
protected:
    static constexpr char callerName[] = "tests::caller";
    static constexpr std::uint32_t callerLine = 77;
    // Stored in slot 2 without raising the count, so it is not part of the trace; an entry pushed
    // by a wrapper would replace it.
    static constexpr char poisonName[] = "poison";

    SpoolerWrappers() {
        // The slot above the caller's entry, to prove that a success pushes nothing.
        trace.names[2] = poisonName;
        trace.lines[2] = 0xDEAD;
    }

    // Every call fails: BOOLs and the job id are 0, the printer-data status is
    // ERROR_FILE_NOT_FOUND and the thread's last error ERROR_INVALID_HANDLE.
    void failEverything() {
        answer.result = FALSE;
        answer.jobId = 0;
        // The two codes differ, 2 here and 6 as the last error, so a report taken from the wrong
        // source shows.
        answer.status = ERROR_FILE_NOT_FOUND;
        answer.error = ERROR_INVALID_HANDLE;
    }

    // Calls the wrapper of `c` from the caller; a throw must carry the
    // wrapper's entry on top of the caller's, and leave the live trace as it
    // was.
    WrapperResult run(const WrapperCase& c) {
        WrapperResult outcome;
        try {
            outcome.returned = c.call(caller);
        } catch (const IWin32APIException& e) {
            // Unwinding has already taken the wrapper's entry off the live trace when this runs;
            // the copy inside the exception still has all three.
            const StackTrace& copy = *e.getStackTrace();
            EXPECT_EQ(copy.count, 3u);
            // The wrapper's name is compared by its characters because its string lives in another
            // translation unit, the caller's name by pointer. The line only has to be nonzero,
            // since it moves when the wrapper's source is edited.
            EXPECT_STREQ(copy.names[2], c.wrapper);
            EXPECT_NE(copy.lines[2], 0u);
            EXPECT_EQ(copy.names[1], callerName);
            EXPECT_EQ(copy.lines[1], callerLine);
            outcome.thrown = Thrown{e.getApiId(), e.getResult(), e.getLastError()};
        }
        EXPECT_EQ(trace.count, 2u);
        return outcome;
    }

    // The one spooler call of the wrapper: its function and its arguments,
    // the printer handle first where it takes one.
    void expectCallOf(const WrapperCase& c) const {
        // The log must have been cleared since the previous wrapper. On another count only this
        // helper is left, and the calling test goes on.
        ASSERT_EQ(spooler.callCount(), 1u);
        const test::SpoolerCall& call = spooler.call(0);
        EXPECT_STREQ(call.function, c.function);
        Arguments seen;
        // The fake logs the printer handle apart from the other arguments. OpenPrinter takes no
        // handle, so its list starts with the printer name.
        if (std::string_view(c.function) != "OpenPrinterW") {
            seen.push_back(asArgument(call.printer));
        }
        seen.insert(seen.end(), call.arguments.begin(), call.arguments.end());
        // Brings the list to the expected length so that the loop can index it: a missing argument
        // reads as 0, and extra ones are not compared.
        seen.resize(c.arguments.size());
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            if (c.arguments[i] != anyArgument) {
                EXPECT_EQ(seen[i], c.arguments[i]) << "argument " << i;
            }
        }
    }

    test::FakeSpooler spooler;
    // Refers to the object held inside spooler, which is therefore declared first; resetting
    // spooler.uniform would leave this reference dangling.
    test::UniformSpoolerAnswer& answer = spooler.uniform.emplace();
    StackTrace trace;

private:
    // Members are initialized in the order written, across the access sections: root_ first, then
    // outer_ as entry 0, then caller as entry 1. Moving caller up to the other protected members
    // would change the order of the entries that run() checks.
    StackTraceManager root_{trace};
    StackTraceManager outer_{&trace, "tests::outer", 10};

protected:
    StackTraceManager caller{&trace, callerName, callerLine};
};

TEST_F(SpoolerWrappers, EachFailureIsReportedAsItsWrapperSays) {
    failEverything();
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.wrapper);
        spooler.clearLog();
        const auto before = test::liveHeapBlocks();
        const WrapperResult outcome = run(c);
        EXPECT_EQ(test::liveHeapBlocks(), before);
        expectCallOf(c);
        ASSERT_TRUE(outcome.thrown.has_value());
        // The spooler function behind the two printer-data rows returns an error code instead of a
        // BOOL, and INT32 marks just those two rows.
        const bool printerData = c.type == ResultType_INT32;
        EXPECT_EQ(outcome.thrown->id, c.id);
        EXPECT_EQ(outcome.thrown->result.type, c.type);
        // The printer-data calls report their status, not the thread's value.
        EXPECT_EQ(outcome.thrown->result.value, printerData ? ERROR_FILE_NOT_FOUND : 0u);
        EXPECT_EQ(outcome.thrown->lastError,
                  static_cast<DWORD>(printerData ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE));
    }
}

TEST_F(SpoolerWrappers, EachSuccessReturnsTheSpoolersAnswerAndLeavesTheTrace) {
    answer.result = 7;
    answer.jobId = 42;
    answer.status = ERROR_SUCCESS;
    answer.error = ERROR_INSUFFICIENT_BUFFER; // what the size queries expect
    // With result 7 and ERROR_INSUFFICIENT_BUFFER at once, the two BOOL size queries still return
    // 256, so they go by the last error and not by the BOOL. The other BOOL wrappers go by the
    // result and ignore the error.
    answer.needed = 256;
    for (const WrapperCase& c : wrapperCases()) {
        SCOPED_TRACE(c.wrapper);
        spooler.clearLog();
        const WrapperResult outcome = run(c);
        expectCallOf(c);
        EXPECT_FALSE(outcome.thrown.has_value());
        EXPECT_EQ(outcome.returned, c.successResult);
        EXPECT_EQ(trace.names[2], poisonName);
        EXPECT_EQ(trace.lines[2], 0xDEADu);
    }
}

TEST_F(SpoolerWrappers, SizeQueriesAnswerOnlyWhenTheSpoolerWantsABuffer) {
    // In the second row the spooler leaves the size unwritten, and 0 is what the wrapper started
    // with. The last row is a success although no buffer was given; it yields no size and throws
    // with ERROR_SUCCESS as its last error.
    static const struct {
        BOOL result;
        DWORD error;
        bool writesNeeded;
        std::optional<DWORD> size; // nullopt: throws with `error`
    } answers[] = {
        {FALSE, ERROR_INSUFFICIENT_BUFFER, true, 1024},
        {FALSE, ERROR_INSUFFICIENT_BUFFER, false, 0}, // the size starts at 0
        {FALSE, ERROR_INVALID_LEVEL, true, std::nullopt},
        {FALSE, ERROR_INVALID_HANDLE, true, std::nullopt},
        {TRUE, ERROR_SUCCESS, true, std::nullopt},
    };
    const auto cases = wrapperCases();
    for (const Win32APIId id : {Win32APIId::GetPrinterInfoSize, Win32APIId::GetJobInfoSize}) {
        const WrapperCase& c = caseOf(cases, id);
        for (std::size_t i = 0; i < std::size(answers); ++i) {
            SCOPED_TRACE(testing::Message() << c.wrapper << " answer " << i);
            answer.result = answers[i].result;
            answer.error = answers[i].error;
            answer.needed = answers[i].writesNeeded ? std::optional<DWORD>(1024) : std::nullopt;
            const WrapperResult outcome = run(c);
            // Asks whether a size is expected, not whether it is nonzero: the expected 0 of answer
            // 1 takes this branch too.
            if (answers[i].size) {
                ASSERT_FALSE(outcome.thrown.has_value());
                EXPECT_EQ(outcome.returned, *answers[i].size);
            } else {
                ASSERT_TRUE(outcome.thrown.has_value());
                EXPECT_EQ(outcome.thrown->id, id);
                EXPECT_EQ(outcome.thrown->result.type, ResultType_bool);
                // This is 0 for the last row as well, where the spooler returned TRUE, so the
                // exception does not carry the BOOL that was received.
                EXPECT_EQ(outcome.thrown->result.value, 0u);
                EXPECT_EQ(outcome.thrown->lastError, answers[i].error);
            }
        }
    }
}

// A spooler that fails without setting the last-error value (Wine's GetJobW
// for an unknown job does) must not let a value left over from an earlier
// call pass for "buffer too small".
TEST_F(SpoolerWrappers, SizeQueriesDoNotTakeAStaleLastErrorForTheirAnswer) {
    answer.result = FALSE;
    answer.setsLastError = false;
    answer.needed = 1024;
    const auto cases = wrapperCases();
    for (const Win32APIId id : {Win32APIId::GetPrinterInfoSize, Win32APIId::GetJobInfoSize}) {
        const WrapperCase& c = caseOf(cases, id);
        SCOPED_TRACE(c.wrapper);
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        const WrapperResult outcome = run(c);
        ASSERT_TRUE(outcome.thrown.has_value());
        EXPECT_EQ(outcome.thrown->id, id);
        // The fake sets no last error here, so the 0 has to come from the wrapper, which must
        // clear the value before it calls the spooler.
        EXPECT_EQ(outcome.thrown->lastError, DWORD{ERROR_SUCCESS});
    }
}

TEST_F(SpoolerWrappers, PrinterDataSizeAcceptsSuccessAndMoreData) {
    // needed is 64 in the failing rows too, so a wrapper that went by the size instead of the
    // status would return it.
    static const struct {
        DWORD status;
        DWORD needed;
        bool throws;
    } answers[] = {
        {ERROR_SUCCESS, 0, false}, // an existing value of zero length
        {ERROR_MORE_DATA, 64, false},
        {ERROR_FILE_NOT_FOUND, 64, true},
        {ERROR_ACCESS_DENIED, 64, true},
    };
    // The table outlives the loop: a reference into a temporary one would not.
    const auto cases = wrapperCases();
    const WrapperCase& c = caseOf(cases, Win32APIId::GetPrinterDataExSize);
    answer.error = ERROR_INVALID_HANDLE; // never read by this wrapper
    for (const auto& row : answers) {
        SCOPED_TRACE(row.status);
        answer.status = row.status;
        answer.needed = row.needed;
        const WrapperResult outcome = run(c);
        if (!row.throws) {
            ASSERT_FALSE(outcome.thrown.has_value());
            EXPECT_EQ(outcome.returned, row.needed);
        } else {
            ASSERT_TRUE(outcome.thrown.has_value());
            EXPECT_EQ(outcome.thrown->id, Win32APIId::GetPrinterDataExSize);
            EXPECT_EQ(outcome.thrown->result.type, ResultType_INT32);
            EXPECT_EQ(outcome.thrown->result.value, row.status);
            EXPECT_EQ(outcome.thrown->lastError, row.status);
        }
    }
}

TEST_F(SpoolerWrappers, PrinterDataFailsOnMoreDataWithoutRetrying) {
    // What the size query takes as an answer is a failure here, since the caller's buffer did not
    // get the whole value. The code is 234, or 0xea, and appears in the message both as the result
    // and as the last error.
    answer.status = ERROR_MORE_DATA;
    answer.error = ERROR_INVALID_HANDLE;
    try {
        Win32API_GetPrinterDataEx(caller, printer, keyName, valueName, &valueType, record,
                                  sizeof record, &needed);
        FAIL() << "no exception";
    } catch (const ICommonException& e) {
        EXPECT_EQ(spooler.callCount(), 1u);
        const std::wstring message = e.getMessage();
        // The expected part stops before the system's wording, which can differ between machines.
        EXPECT_NE(message.find(L"API: GetPrinterDataEx, Result Type: INT32, Result Value: 234, "
                               L"Last Error: 0xea - "),
                  std::wstring::npos)
            << std::string(message.begin(), message.end());
    }
}

TEST(SpoolerWrappersOnTheRealSpooler, OpenPrinterOfAnUnknownNameThrowsTheSpoolersError) {
    StackTrace trace;
    // root adds no entry, so the wrapper's own is entry 0 in the exception, and the live count is
    // back to 0 after the catch.
    StackTraceManager root(trace);
    // The data type member of PRINTER_DEFAULTSW is a non-const LPWSTR, so it needs a writable
    // array instead of a literal.
    wchar_t raw[] = L"RAW";
    const PRINTER_DEFAULTSW access{raw, nullptr, PRINTER_ALL_ACCESS};
    HANDLE handle = nullptr;
    try {
        Win32API_OpenPrinter(root, L"kadrel unit: no such printer", &handle, &access);
        FAIL() << "no exception";
    } catch (const Win32APIException& e) {
        EXPECT_EQ(e.getApiId(), Win32APIId::OpenPrinter);
        // This comes from the machine's own spooler, which has to be running to give this code.
        EXPECT_EQ(e.getLastError(), DWORD{ERROR_INVALID_PRINTER_NAME});
        EXPECT_STREQ(e.getStackTrace()->names[0],
                     "com::VornDelvarine::win32api::Win32API_OpenPrinter");
    }
    EXPECT_EQ(trace.count, 0u);
}

} // namespace
} // namespace kadrel::test
