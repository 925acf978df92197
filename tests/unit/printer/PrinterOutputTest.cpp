// The printer object's life and its raw document output, against a spooler
// played by the test.

#include "harness/FakeSpooler.h"
#include "tests/unit/printer/PrinterTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;
using namespace com::VornDelvarine::win32api;

// Drives a printer object through its interface handle and reads back from the fake spooler's log
// which functions it called, in what order and with which arguments. Opening logs the first call,
// the output operations follow, and the last release logs ClosePrinter, preceded by a SetJobW
// deletion while a document is still open. Tests that look at the end of the log therefore let
// their printer go first. Failures are set up in the same fake by function name and are caught
// with their trace names, result and last error.
constexpr DWORD spoolerError = 1234;

// Every test ends with each handle it opened closed and nothing of the
// framework left alive.
class PrinterObject : public FrameworkTest {
protected:
    void TearDown() override {
        EXPECT_EQ(spooler.opened(), spooler.closed()) << "printer handles left open";
        EXPECT_EQ(spooler.strayCloses(), 0) << "handles closed that were not open";
        FrameworkTest::TearDown();
    }

    InterfacePtr<IWin32Printer> open() { return openPrinter(root, printerName); }

    // The call that the handle's last release makes (the last call logged)
    // and the one before it.
    const SpoolerCall& fromEnd(std::size_t back) const {
        // The log counts from 0, so with four calls logged fromEnd(0) is call 3 and fromEnd(1) is
        // call 2. The subtraction is unsigned: back must stay below the call count, or the index
        // wraps around.
        return spooler.call(spooler.callCount() - 1 - back);
    }
    // Level and record are 0 because such a SetJobW carries only the command. The handle has to be
    // the one opened last, which suits tests with one printer open.
    void expectJobDeletion(const SpoolerCall& call, DWORD jobId) const {
        EXPECT_STREQ(call.function, "SetJobW");
        EXPECT_EQ(call.printer, spooler.lastOpened());
        EXPECT_EQ(call.arguments, (SpoolerArguments{jobId, 0, 0, JOB_CONTROL_DELETE}))
            << "job id, level, record, command";
    }
    void expectClose(const SpoolerCall& call) const {
        EXPECT_STREQ(call.function, "ClosePrinter");
        EXPECT_EQ(call.printer, spooler.lastOpened());
    }

    static inline wchar_t printerName[] = L"Vorn Office";
    // DOC_INFO_1W declares its strings as writable pointers, hence the casts around the literals.
    // The record is static, so its address can be compared with the logged argument.
    static inline DOC_INFO_1W document{const_cast<LPWSTR>(L"report"), nullptr,
                                       const_cast<LPWSTR>(L"RAW")};
    static const BYTE* documentInfo() { return reinterpret_cast<const BYTE*>(&document); }

    FakeSpooler spooler;
};

// The inner scope drops the only reference, so exactly two calls are expected: the open as call 0
// and the close as call 1. With no document started, no SetJobW comes between them.
TEST_F(PrinterObject, OpensTheNamedPrinterForRawOutputWithFullAccess) {
    {
        const InterfacePtr<IWin32Printer> printer = open();
        ASSERT_EQ(spooler.callCount(), 1u);
        const SpoolerCall& call = spooler.call(0);
        EXPECT_STREQ(call.function, "OpenPrinterW");
        EXPECT_EQ(call.arguments[0], numberOf(printerName)) << "the name goes on unchanged";
        // Argument 2 is the address of the defaults record. It is read after the open has
        // returned, so the record must live longer than the call itself.
        const auto* defaults = reinterpret_cast<const PRINTER_DEFAULTSW*>(call.arguments[2]);
        ASSERT_NE(defaults, nullptr);
        EXPECT_STREQ(defaults->pDatatype, L"RAW");
        EXPECT_EQ(defaults->pDevMode, nullptr);
        EXPECT_EQ(defaults->DesiredAccess, static_cast<DWORD>(PRINTER_ALL_ACCESS));
        EXPECT_EQ(referencesOf(printer.get()), 1u);
    }
    ASSERT_EQ(spooler.callCount(), 2u) << "the last release only closes";
    expectClose(spooler.call(1));
}

// The object is allocated before the spooler is asked, so a refusal leaves one allocation that
// must be freed again. No handle was obtained, so the log holds just the refused open.
TEST_F(PrinterObject, RefusedOpenThrowsAndLeavesNoObject) {
    spooler.fail("OpenPrinterW", ERROR_INVALID_PRINTER_NAME);
    const auto caught = catchWin32Failure([&] { open(); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::OpenPrinter);
    EXPECT_EQ(caught.result.type, ResultType_bool);
    EXPECT_EQ(caught.result.value, 0u);
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(caught.name(0), wrapperTraceName("OpenPrinter"));
    EXPECT_EQ(caught.name(1), printerTraceName("Win32Printer"));
    EXPECT_EQ(objects.allocations(), 1u);
    EXPECT_EQ(objects.frees(), 1u) << "the object's memory goes back";
    EXPECT_EQ(spooler.callCount(), 1u) << "nothing to close or delete";
}

// Because allocation comes before the open, its failure leaves no spooler handle without an owner.
TEST_F(PrinterObject, ObjectAllocationFailureOpensNothing) {
    objects.failFrom(0);
    const auto caught = catchAllocation([&] { open(); });
    objects.stopFailing();
    EXPECT_TRUE(caught.thrown);
    EXPECT_EQ(spooler.callCount(), 0u);
}

TEST_F(PrinterObject, CompletedDocumentIsClosedWithoutJobDeletion) {
    const BYTE page[] = "page one";
    {
        const InterfacePtr<IWin32Printer> printer = open();
        EXPECT_EQ(printer->startDoc(root, 1, documentInfo()), spooler.jobId);
        EXPECT_EQ(spooler.last("StartDocPrinterW").arguments,
                  (SpoolerArguments{1, numberOf(&document)}))
            << "level and record go on unchanged";
        EXPECT_TRUE(printer->startPage(root));
        EXPECT_EQ(printer->writePrinter(root, page, sizeof page), sizeof page);
        EXPECT_EQ(spooler.last("WritePrinter").arguments[0], numberOf(page));
        EXPECT_EQ(spooler.last("WritePrinter").arguments[1], sizeof page);
        EXPECT_TRUE(printer->endPage(root));
        // A successful endDoc clears the current job, which is why the release below logs a close
        // and no SetJobW.
        EXPECT_TRUE(printer->endDoc(root));
    }
    EXPECT_EQ(spooler.countOf("SetJobW"), 0u);
    expectClose(fromEnd(0));
}

TEST_F(PrinterObject, OpenDocumentIsDeletedBeforeTheLastReleaseCloses) {
    // The handle is a temporary, so the last release happens at the end of this statement. The
    // deletion must come before ClosePrinter because it needs the printer handle.
    open()->startDoc(root, 1, documentInfo());
    expectJobDeletion(fromEnd(1), spooler.jobId);
    expectClose(fromEnd(0));
}

TEST_F(PrinterObject, ShortWriteIsReturnedAndLeavesTheDocumentOpen) {
    // The fake reports 3 of the 10 bytes as written. That count goes back to the caller and is not
    // a failure, so the job survives until the last release deletes it.
    spooler.writtenCount = 3;
    const BYTE page[10] = {};
    {
        const InterfacePtr<IWin32Printer> printer = open();
        printer->startDoc(root, 1, documentInfo());
        EXPECT_EQ(printer->writePrinter(root, page, sizeof page), 3u);
        EXPECT_EQ(spooler.countOf("SetJobW"), 0u);
    }
    expectJobDeletion(fromEnd(1), spooler.jobId);
    expectClose(fromEnd(0));
}

// The parameter says whether a document is already open when startDoc fails.
class FailedStartDoc : public PrinterObject, public ::testing::WithParamInterface<bool> {};

// A failing startDoc deletes nothing and leaves the job id as it was: none,
// or the document that is still open, which the last release deletes.
TEST_P(FailedStartDoc, KeepsTheCurrentJob) {
    const bool documentOpen = GetParam();
    {
        const InterfacePtr<IWin32Printer> printer = open();
        if (documentOpen) {
            printer->startDoc(root, 1, documentInfo());
        }
        spooler.fail("StartDocPrinterW", spoolerError);
        const auto caught = catchWin32Failure([&] { printer->startDoc(root, 1, documentInfo()); });
        ASSERT_TRUE(caught.thrown);
        EXPECT_EQ(caught.id, Win32APIId::StartDocPrinter);
        // StartDocPrinterW returns a job id, with 0 for failure, so the result is recorded as a
        // UINT32 and not as a bool.
        EXPECT_EQ(caught.result.type, ResultType_UINT32);
        EXPECT_EQ(caught.result.value, 0u);
        EXPECT_EQ(caught.lastError, spoolerError);
        EXPECT_EQ(caught.name(0), wrapperTraceName("StartDocPrinter"));
        EXPECT_EQ(caught.name(1), printerTraceName("startDoc"));
        EXPECT_EQ(spooler.countOf("SetJobW"), 0u);
    }
    if (documentOpen) {
        expectJobDeletion(fromEnd(1), spooler.jobId);
    } else {
        EXPECT_EQ(spooler.countOf("SetJobW"), 0u);
    }
    expectClose(fromEnd(0));
}

INSTANTIATE_TEST_SUITE_P(Documents, FailedStartDoc, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "DocumentOpen" : "NoDocument";
                         });

// The four output operations that delete the current job when the spooler
// fails them.
struct OutputFailure {
    // The name under which the fake logs the call and is told to fail it; wrapper and operation
    // are the two names expected in the trace, innermost first.
    const char* function;
    const char* wrapper;
    const char* operation;
    Win32APIId id;
    void (*call)(IWin32Printer& printer, StackTraceManager& trace);
};

const OutputFailure outputFailures[] = {
    {"StartPagePrinter", "StartPagePrinter", "startPage", Win32APIId::StartPagePrinter,
     [](IWin32Printer& printer, StackTraceManager& trace) { printer.startPage(trace); }},
    {"WritePrinter", "WritePrinter", "writePrinter", Win32APIId::WritePrinter,
     [](IWin32Printer& printer, StackTraceManager& trace) {
         printer.writePrinter(trace, "page", 4);
     }},
    {"EndPagePrinter", "EndPagePrinter", "endPage", Win32APIId::EndPagePrinter,
     [](IWin32Printer& printer, StackTraceManager& trace) { printer.endPage(trace); }},
    {"EndDocPrinter", "EndDocPrinter", "endDoc", Win32APIId::EndDocPrinter,
     [](IWin32Printer& printer, StackTraceManager& trace) { printer.endDoc(trace); }},
};

class FailedOutput : public PrinterObject,
                     public ::testing::WithParamInterface<std::tuple<OutputFailure, bool>> {};

// The current job (0 without a document) is deleted once, the deletion's own
// failure is ignored, and the spooler's exception reaches the caller as the
// wrapper made it. The job is forgotten: the last release only closes.
TEST_P(FailedOutput, DeletesTheCurrentJobAndRethrows) {
    // Named apart, not bound: a lambda may not capture a structured binding.
    const auto& row = std::get<0>(GetParam());
    const bool documentOpen = std::get<1>(GetParam());
    {
        const InterfacePtr<IWin32Printer> printer = open();
        if (documentOpen) {
            printer->startDoc(root, 1, documentInfo());
            printer->startPage(root);
        }
        // The deletion fails too, with another code than the output call. Finding spoolerError in
        // the caught exception shows that the deletion's failure did not replace it.
        spooler.fail("SetJobW", ERROR_INVALID_PARAMETER);
        spooler.fail(row.function, spoolerError);

        const auto caught = catchWin32Failure([&] { row.call(*printer, root); });

        ASSERT_TRUE(caught.thrown);
        EXPECT_EQ(caught.id, row.id);
        EXPECT_EQ(caught.result.type, ResultType_bool);
        EXPECT_EQ(caught.result.value, 0u);
        EXPECT_EQ(caught.lastError, spoolerError);
        EXPECT_EQ(caught.trace.count, 2u);
        EXPECT_EQ(caught.name(0), wrapperTraceName(row.wrapper));
        EXPECT_EQ(caught.name(1), printerTraceName(row.operation));
        EXPECT_EQ(rootTrace.count, 0u);
        ASSERT_EQ(spooler.countOf("SetJobW"), 1u);
        // The printer is still open here, so the deletion is the last call logged. Without a
        // document the command is still sent, with job id 0.
        expectJobDeletion(fromEnd(0), documentOpen ? spooler.jobId : 0);
    }
    // Still 1 after the release: a second SetJobW would mean that the failed operation had not
    // cleared the job id.
    EXPECT_EQ(spooler.countOf("SetJobW"), 1u);
    expectClose(fromEnd(0));
}

INSTANTIATE_TEST_SUITE_P(OutputOperations, FailedOutput,
                         ::testing::Combine(::testing::ValuesIn(outputFailures), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<FailedOutput::ParamType>& info) {
                             return std::string(std::get<0>(info.param).operation) +
                                    (std::get<1>(info.param) ? "WithDocument" : "WithoutDocument");
                         });

} // namespace
} // namespace kadrel::test
