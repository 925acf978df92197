// What each fake of the harness refuses: every call it does not expect is
// reported with a description of the call, and the calls it expects are not.
// The cases record the reports in place of the program's reporter; the last
// tests prove the two reporters themselves: a GoogleTest program's fails the
// running test, and the default ends the program and says why.
#include "base/KernelCalls.h"
#include "base/SpoolerCalls.h"
#include "core/ObjectHeap.h"
#include "harness/FakeService.h"
#include "harness/FakeSpooler.h"
#include "harness/ObjectHeapProbe.h"
#include "harness/UnexpectedCall.h"
#include "tools/common/ToolSpoolerCalls.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;

using Reports = std::vector<std::string>;

// The reports made while alive, in place of the program's reporter.
class RecordedReports {
public:
    // Swaps the reporter in and keeps the one it replaces. The list outlives each recorder, so it
    // is emptied here; otherwise one case's reports would be compared with the next case's.
    RecordedReports() noexcept : previous_(setUnexpectedCallReporter(&record)) { made().clear(); }
    // A fake whose end should be recorded must be destroyed before this runs: what is reported
    // afterwards goes to the reporter put back here.
    ~RecordedReports() { setUnexpectedCallReporter(previous_); }
    RecordedReports(const RecordedReports&) = delete;
    RecordedReports& operator=(const RecordedReports&) = delete;

    // The list is a static because the reporter is a plain function pointer, with no room for the
    // address of an object. It has no lock, so the recorded cases keep their calls on the test's
    // own thread.
    static Reports& made() {
        static Reports reports;
        return reports;
    }

private:
    // Copies the text into a string of its own, so the description need not outlive the call.
    static void record(const char* description) noexcept { made().emplace_back(description); }

    const UnexpectedCallReporter previous_;
};

// A description as the fakes write it.
std::string described(const char* format, const void* pointer) {
    // The format must hold exactly one %p. A text of 256 characters or more would be cut short,
    // still with its NUL, and would then fail the comparison.
    char text[256];
    std::snprintf(text, sizeof(text), format, pointer);
    return text;
}

// One scenario and the exact reports it must cause, in order; an empty list means that every call
// is expected. As calls is a plain function pointer, the lambdas can capture nothing, so each
// makes its own fake and shares no state with the next case.
struct RefusalCase {
    const char* what;
    void (*calls)();
    Reports reported;
};

// Runs each case under a fresh recorder and compares the whole list, so one report too many fails
// a case just as a missing one does.
template <std::size_t N>
void expectReports(const RefusalCase (&cases)[N]) {
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RecordedReports reports;
        // The case's fake is a local of the function called, so its destructor has run by the time
        // this returns. That is how the reports of handles never closed are in the list before it
        // is compared.
        c.calls();
        // EXPECT rather than ASSERT, so that a failed case does not keep the later ones from
        // running.
        EXPECT_EQ(RecordedReports::made(), c.reported);
    }
}

wchar_t semaphoreName[] = L"kadrel harness semaphore";

// Returns the handle so that the case decides whether to close it. Every open handle must be
// closed before the fake ends, or the fake adds a report of its own.
HANDLE takeSemaphore() {
    return kernelCalls().createSemaphore(nullptr, 0, 1, semaphoreName);
}

// The request's size counts its NUL: 7 bytes for "status". The cases ignore the result, as only
// the reports matter to them.
BOOL callPipe() {
    char request[] = "status";
    char reply[16];
    DWORD bytesRead = 0;
    return kernelCalls().callNamedPipe(L"\\\\.\\pipe\\kadrel", request, sizeof(request), reply,
                                       sizeof(reply), &bytesRead, 0);
}

// Takes no arguments and makes its own fake, so it can serve as a table case, as the whole body of
// a thread and as the statement of a death test. It causes exactly one report, which the failure
// macros below rely on.
void closeNullUnderTheServiceFake() {
    const FakeService service;
    kernelCalls().closeHandle(nullptr);
}

TEST(ServiceFake, ReportsEveryCallItDoesNotExpect) {
    // The texts spell handles as sixteen hex digits, so they match only where pointers are 64 bits
    // wide. The semaphore's handle is 5e4a in every case, whichever cases ran before.
    static const RefusalCase cases[] = {
        {"a semaphore taken, waited on and closed; a wait on none; a pipe call",
         [] {
             const FakeService service;
             const HANDLE semaphore = takeSemaphore();
             kernelCalls().waitForSingleObject(semaphore, INFINITE);
             kernelCalls().closeHandle(semaphore);
             // A wait on null passes without a report, unlike the close of null in the next case.
             kernelCalls().waitForSingleObject(nullptr, INFINITE);
             callPipe();
         },
         {}},
        {"a close of null",
         [] { closeNullUnderTheServiceFake(); },
         {"CloseHandle(0000000000000000): not a handle the service fake gave out"}},
        {"a close of a handle it never gave out",
         [] {
             const FakeService service;
             // INVALID_HANDLE_VALUE is -1 as a pointer, hence the sixteen f's in the report.
             kernelCalls().closeHandle(INVALID_HANDLE_VALUE);
         },
         {"CloseHandle(ffffffffffffffff): not a handle the service fake gave out"}},
        {"a second close",
         [] {
             const FakeService service;
             const HANDLE semaphore = takeSemaphore();
             kernelCalls().closeHandle(semaphore);
             // The fake still knows a handle after its close, so the report says closed already
             // and not that it was never given out.
             kernelCalls().closeHandle(semaphore);
         },
         {"CloseHandle(0000000000005e4a): the semaphore, closed already"}},
        {"a wait after the close",
         [] {
             const FakeService service;
             const HANDLE semaphore = takeSemaphore();
             kernelCalls().closeHandle(semaphore);
             kernelCalls().waitForSingleObject(semaphore, INFINITE);
         },
         {"WaitForSingleObject(0000000000005e4a): the semaphore, closed already"}},
        {"a second semaphore while the first is open",
         [] {
             const FakeService service;
             const HANDLE semaphore = takeSemaphore();
             // The refused call leaves nothing open: the first handle is closed below, and no
             // report of an unclosed one is expected at the fake's end.
             takeSemaphore();
             kernelCalls().closeHandle(semaphore);
         },
         {"CreateSemaphoreW(\"kadrel harness semaphore\") while the fake's one semaphore handle is "
          "open"}},
        {"a semaphore without a name",
         [] {
             const FakeService service;
             kernelCalls().createSemaphore(nullptr, 0, 1, nullptr);
         },
         {"CreateSemaphoreW without a name: no service could admit through it"}},
        {"a semaphore never closed",
         [] {
             const FakeService service;
             // The handle is dropped on purpose. The report comes from the fake's destructor, as
             // the lambda returns.
             takeSemaphore();
         },
         {"the service fake ends with its semaphore handle 0000000000005e4a never closed"}},
        {"a pipe call past the scripted answers",
         [] {
             FakeService service;
             // Two answers serve the first two calls, the first of them an error and the second a
             // reply, and neither is reported. The third call is the first one past the script, so
             // the report counts 3 against 2.
             service.answers = {{ERROR_FILE_NOT_FOUND, ""}, {0, "finish"}};
             callPipe();
             callPipe();
             callPipe();
         },
         {"CallNamedPipeW(\"\\\\.\\pipe\\kadrel\"), pipe call 3, past the 2 scripted answers"}},
        {"the last answer repeating",
         [] {
             FakeService service;
             // With this set, running past the last answer is allowed, so neither call is
             // reported.
             service.lastAnswerRepeats = true;
             callPipe();
             callPipe();
         },
         {}},
        {"instant: a semaphore taken, waited on and closed twice",
         [] {
             // The instant mode still tracks whether its handle is open: the first close passes
             // and only the second is reported.
             const FakeService service(FakeService::Mode::instant);
             const HANDLE semaphore = takeSemaphore();
             kernelCalls().waitForSingleObject(semaphore, INFINITE);
             kernelCalls().closeHandle(semaphore);
             kernelCalls().closeHandle(semaphore);
         },
         {"CloseHandle(0000000000005e4a): the semaphore, closed already"}},
        {"a call after its end",
         [] {
             // A copy of the call table, taken while the fake is in place, still points at the
             // fake's functions after it has ended. This plays code that holds on to the calls for
             // too long.
             KernelCalls kept{};
             {
                 const FakeService service;
                 kept = kernelCalls();
             }
             kept.getTickCount();
         },
         {"GetTickCount after the service fake's end"}},
        {"a second fake alive",
         [] {
             const FakeService first;
             // Reported as it is constructed. The list holds nothing else, so the ends of the two
             // fakes must add no report.
             const FakeService second;
         },
         {"a second service fake while one is alive: the calls reach only one"}},
    };
    expectReports(cases);
}

// Writable arrays and not pointers to literals, because name fields such as pPrinterName are
// LPWSTR, which a C++ literal does not convert to.
wchar_t printerName[] = L"kadrel harness printer";
// A value that none of the fakes hands out. It is only compared and printed, never followed, and
// it also serves as a foreign block for the heap probe.
HANDLE const neverGiven = reinterpret_cast<HANDLE>(0x1234);

// Starts from null, so a refused open that writes no handle gives null and not an indeterminate
// value.
HANDLE openPrinter() {
    HANDLE printer = nullptr;
    spoolerCalls().openPrinter(printerName, &printer, nullptr);
    return printer;
}

wchar_t driverName[] = L"kadrel harness driver";
// Nine characters and a NUL, so sizeof gives 20 bytes. The commands take their size from the
// array, which only works while this is an array and not a pointer.
wchar_t portName[] = L"KADREL99:";

HANDLE openLocalPortMonitor() {
    wchar_t name[] = L",XcvMonitor Local Port";
    // Administer access is what the real spooler asks for before it lets a caller add or delete
    // ports through a monitor.
    PRINTER_DEFAULTSW administer{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE monitor = nullptr;
    spoolerCalls().openPrinter(name, &monitor, &administer);
    return monitor;
}

// A Local Port monitor's command on portName, of `size` bytes of input.
void portCommand(HANDLE monitor, const wchar_t* command, DWORD size) {
    // The size is the caller's to choose, so that a case can pass a wrong one. Both outputs are
    // dropped, since the cases judge by the reports alone.
    DWORD needed = 0;
    DWORD status = 0;
    tools::toolSpoolerCalls().xcvData(monitor, command, reinterpret_cast<BYTE*>(portName), size,
                                      nullptr, 0, &needed, &status);
}

// Asks with no buffer, as the first of the usual two calls does to learn the size needed.
BOOL readPrinter(HANDLE printer, DWORD level = 2) {
    DWORD needed = 0;
    return spoolerCalls().getPrinter(printer, level, nullptr, 0, &needed);
}

TEST(SpoolerFake, ReportsEveryCallItDoesNotExpect) {
    // A new fake's first printer handle is 7000, however many handles the cases before it opened,
    // so the expected texts can name it.
    static const RefusalCase cases[] = {
        {"printers opened, read and closed, one after the other",
         [] {
             const FakeSpooler spooler;
             const HANDLE printer = openPrinter();
             readPrinter(printer);
             spoolerCalls().closePrinter(printer);
             const HANDLE next = openPrinter();
             spoolerCalls().closePrinter(next);
         },
         {}},
        {"a second close",
         [] {
             const FakeSpooler spooler;
             const HANDLE printer = openPrinter();
             spoolerCalls().closePrinter(printer);
             spoolerCalls().closePrinter(printer);
         },
         {"ClosePrinter(0000000000007000): a printer handle closed already"}},
        {"a call after the close",
         [] {
             const FakeSpooler spooler;
             const HANDLE printer = openPrinter();
             spoolerCalls().closePrinter(printer);
             // The handle is what gets refused: the report names neither the job nor the command.
             spoolerCalls().setJob(printer, 9, 0, nullptr, JOB_CONTROL_DELETE);
         },
         {"SetJobW(0000000000007000): a printer handle closed already"}},
        {"a call with a handle it never gave out",
         [] {
             const FakeSpooler spooler;
             spoolerCalls().startPagePrinter(neverGiven);
         },
         {"StartPagePrinter(0000000000001234): not a printer handle the spooler fake gave out"}},
        {"a close of null",
         [] {
             const FakeSpooler spooler;
             spoolerCalls().closePrinter(nullptr);
         },
         {"ClosePrinter(0000000000000000): not a printer handle the spooler fake gave out"}},
        {"the print server opened",
         [] {
             const FakeSpooler spooler;
             HANDLE server = nullptr;
             // For OpenPrinterW a null name means the local print server. The refused open counts
             // as no open handle, so the fake's end adds no report.
             spoolerCalls().openPrinter(nullptr, &server, nullptr);
         },
         {"OpenPrinterW of no name: the spooler fake plays printers, not the print server"}},
        {"a printer list at level 1",
         [] {
             const FakeSpooler spooler;
             DWORD needed = 0;
             DWORD count = 0;
             tools::toolSpoolerCalls().enumPrinters(PRINTER_ENUM_LOCAL, nullptr, 1, nullptr, 0,
                                                    &needed, &count);
         },
         {"EnumPrintersW at level 1: the spooler fake lists at levels 2 and 4 only"}},
        {"a registration's calls: lists read, a driver installed, a port added and deleted, a "
         "printer added",
         [] {
             // The order is that of a real registration: the driver and the port exist before the
             // printer that names them, and the port is deleted only after the printer's handle is
             // closed.
             FakeSpooler spooler;
             const kadrel::tools::ToolSpoolerCalls& tools = kadrel::tools::toolSpoolerCalls();
             DWORD needed = 0;
             DWORD count = 0;
             tools.enumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
             tools.enumPorts(nullptr, 1, nullptr, 0, &needed, &count);
             tools.enumPrinterDrivers(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
             DRIVER_INFO_3W driver{};
             driver.pName = driverName;
             tools.addPrinterDriver(nullptr, 3, reinterpret_cast<BYTE*>(&driver));
             const HANDLE monitor = openLocalPortMonitor();
             // The size counts the name's NUL; without it the fake reports the command, as a later
             // case shows.
             portCommand(monitor, L"AddPort", sizeof(portName));
             PRINTER_INFO_2W info{};
             info.pPrinterName = printerName;
             info.pPortName = portName;
             info.pDriverName = driverName;
             // AddPrinterW returns an open printer handle, which must be closed like one from
             // OpenPrinterW, or the fake would report it at its end.
             spoolerCalls().closePrinter(
                 tools.addPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
             portCommand(monitor, L"DeletePort", sizeof(portName));
             spoolerCalls().closePrinter(monitor);
         },
         {}},
        {"lists of ports and drivers at level 2",
         [] {
             const FakeSpooler spooler;
             DWORD needed = 0;
             DWORD count = 0;
             tools::toolSpoolerCalls().enumPorts(nullptr, 2, nullptr, 0, &needed, &count);
             tools::toolSpoolerCalls().enumPrinterDrivers(nullptr, nullptr, 2, nullptr, 0, &needed,
                                                          &count);
         },
         {"EnumPortsW at level 2: the spooler fake lists ports at level 1 only",
          "EnumPrinterDriversW at level 2: the spooler fake lists drivers at level 1 only"}},
        {"a driver from a level-2 record, a printer from a level-1 one",
         [] {
             const FakeSpooler spooler;
             DRIVER_INFO_2W driver{};
             driver.pName = driverName;
             tools::toolSpoolerCalls().addPrinterDriver(nullptr, 2,
                                                        reinterpret_cast<BYTE*>(&driver));
             // Left empty, since the level alone is enough for the refusal.
             PRINTER_INFO_1W info{};
             tools::toolSpoolerCalls().addPrinter(nullptr, 1, reinterpret_cast<BYTE*>(&info));
         },
         {"AddPrinterDriverW at level 2: the spooler fake installs a driver from a level-3 record "
          "with its name only",
          "AddPrinterW at level 1: the spooler fake adds a printer from a level-2 record with a "
          "name, a port and a driver only"}},
        {"a server object but the Local Port monitor",
         [] {
             const FakeSpooler spooler;
             HANDLE monitor = nullptr;
             wchar_t name[] = L",XcvMonitor Standard TCP/IP Port";
             spoolerCalls().openPrinter(name, &monitor, nullptr);
         },
         {"OpenPrinterW(\",XcvMonitor Standard TCP/IP Port\"): of the print server's objects, "
          "the spooler fake plays the Local Port monitor only"}},
        {"the monitor's commands wrong: through a printer's handle, another command, a port "
         "name without its NUL",
         [] {
             const FakeSpooler spooler;
             const HANDLE printer = openPrinter();
             // The command and its size are right here, so the printer's handle is the only reason
             // for the report.
             portCommand(printer, L"AddPort", sizeof(portName));
             spoolerCalls().closePrinter(printer);
             const HANDLE monitor = openLocalPortMonitor();
             portCommand(monitor, L"ConfigurePortUI", sizeof(portName));
             // Drops the two bytes of the NUL: 20 - 2 gives the 18 bytes named in the report.
             portCommand(monitor, L"AddPort", sizeof(portName) - sizeof(wchar_t));
             spoolerCalls().closePrinter(monitor);
         },
         {"XcvDataW(0000000000007000): a printer's handle, not one of the Local Port monitor",
          "XcvDataW(\"ConfigurePortUI\"): the spooler fake's Local Port monitor plays AddPort "
          "and DeletePort only",
          "XcvDataW(\"AddPort\") with 18 bytes of input: not one port name with its NUL, its "
          "size counting the NUL"}},
        {"a printer never closed",
         [] {
             const FakeSpooler spooler;
             openPrinter();
         },
         {"the spooler fake ends with printer handle 0000000000007000 never closed"}},
        {"uniform: its one handle used and closed, then used again",
         [] {
             FakeSpooler spooler;
             // Filling uniform gives the fake one fixed handle, uniformPrinter, that is valid
             // without any OpenPrinterW. After its close it is refused like any other closed
             // handle.
             spooler.uniform.emplace();
             spoolerCalls().startPagePrinter(FakeSpooler::uniformPrinter);
             spoolerCalls().closePrinter(FakeSpooler::uniformPrinter);
             spoolerCalls().endPagePrinter(FakeSpooler::uniformPrinter);
         },
         {"EndPagePrinter(0000000000007a11): a printer handle closed already"}},
        {"uniform: another handle",
         [] {
             FakeSpooler spooler;
             spooler.uniform.emplace();
             // Only the foreign handle is reported. The uniform handle is never closed here, and
             // the fake's end does not complain of it.
             spoolerCalls().endDocPrinter(neverGiven);
         },
         {"EndDocPrinter(0000000000001234): not a printer handle the spooler fake gave out"}},
        {"instant: a printer opened, read and closed",
         [] {
             const FakeSpooler spooler(FakeSpooler::Mode::instant);
             const HANDLE printer = openPrinter();
             readPrinter(printer);
             spoolerCalls().closePrinter(printer);
         },
         {}},
        {"instant: a call it does not play",
         [] {
             const FakeSpooler spooler(FakeSpooler::Mode::instant);
             const HANDLE printer = openPrinter();
             // Refused because of the mode, not the handle: the printer is open, and the close
             // after it passes.
             spoolerCalls().startDocPrinter(printer, 1, nullptr);
             spoolerCalls().closePrinter(printer);
         },
         {"StartDocPrinterW: the instant spooler fake plays only OpenPrinterW, GetPrinterW and "
          "ClosePrinter, as a status query that succeeds calls them"}},
        {"instant: a second printer at once",
         [] {
             const FakeSpooler spooler(FakeSpooler::Mode::instant);
             const HANDLE printer = openPrinter();
             // The result is dropped because the refused open gives nothing to close; closing the
             // first handle is enough for a clean end.
             openPrinter();
             spoolerCalls().closePrinter(printer);
         },
         {"OpenPrinterW while the instant spooler fake's one printer handle is open"}},
        {"instant: a record at level 1",
         [] {
             const FakeSpooler spooler(FakeSpooler::Mode::instant);
             const HANDLE printer = openPrinter();
             readPrinter(printer, 1);
             spoolerCalls().closePrinter(printer);
         },
         {"GetPrinterW at level 1: the instant spooler fake has a level-2 record only"}},
        {"a call after its end",
         [] {
             SpoolerCalls kept{};
             {
                 const FakeSpooler spooler;
                 kept = spoolerCalls();
             }
             // The handle is one the fake never gave out, yet the report speaks only of the fake's
             // end.
             kept.closePrinter(neverGiven);
         },
         {"ClosePrinter after the spooler fake's end"}},
        {"a second fake alive",
         [] {
             const FakeSpooler first;
             const FakeSpooler second;
         },
         {"a second spooler fake while one is alive: the calls reach only one"}},
    };
    expectReports(cases);
}

// The block's address differs from run to run, so the text is a format that described() fills in
// with the pointer under test.
constexpr char freedBlock[] =
    "object block %p freed: not a block the object heap probe gave out, or one freed already";

TEST(ObjectHeapProbe, ReportsAFreeOfABlockItDoesNotHold) {
    // Declared before the probe and so destroyed after it, which keeps the recorder in place for
    // whatever the probe reports as it ends.
    const RecordedReports reports;
    ObjectHeap kept{};
    void* block = nullptr;
    {
        const ObjectHeapProbe probe;
        // A copy of the heap's functions as the probe has set them, for the call after its end.
        kept = objectHeap();
        block = objectHeap().allocate(16);
        objectHeap().deallocate(block);
        objectHeap().deallocate(nullptr);
        EXPECT_EQ(RecordedReports::made(), Reports{}) << "a block made and freed, and null";

        // Freed already: the probe leaves it alone, so the heap never sees
        // a second free.
        objectHeap().deallocate(block);
        EXPECT_EQ(RecordedReports::made(), Reports{described(freedBlock, block)});

        // No block of the heap at all, which is left alone likewise.
        RecordedReports::made().clear();
        // The value points at no memory, so the probe has to recognise a foreign block by its
        // address alone, without reading it.
        objectHeap().deallocate(neverGiven);
        EXPECT_EQ(RecordedReports::made(), Reports{described(freedBlock, neverGiven)});

        RecordedReports::made().clear();
        // Made while the first probe is alive, so the report comes at its construction. Both end
        // with this block, and the list is cleared after that, so that only the late call is
        // compared below.
        const ObjectHeapProbe second;
        EXPECT_EQ(RecordedReports::made(),
                  Reports{"a second object heap probe while one is alive: the calls reach only "
                          "one"});
    }
    RecordedReports::made().clear();
    // A late allocation is refused with null as well as reported, so the caller gets no block that
    // it could not give back.
    EXPECT_EQ(kept.allocate(16), nullptr);
    EXPECT_EQ(RecordedReports::made(),
              Reports{"the object heap's allocate after the object heap probe's end"});
}

// In a GoogleTest program, on whichever thread the call comes.
TEST(UnexpectedCall, FailsTheRunningTestWithTheFakesDescription) {
    // No recorder is in place here, so the report goes to the program's own reporter. The macro
    // catches the failure it makes, and wants exactly one, containing this text.
    EXPECT_NONFATAL_FAILURE(closeNullUnderTheServiceFake(),
                            "a fake was given a call it does not expect: CloseHandle("
                            "0000000000000000): not a handle the service fake gave out");
    // The plain macro catches failures of the current thread only, so a failure on another thread
    // needs this form. The join is part of the statement: the thread has to finish while failures
    // are still being caught.
    EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(std::thread(&closeNullUnderTheServiceFake).join(),
                                           "CloseHandle(0000000000000000)");
}

// As kadrel-bench, which has no test to fail.
TEST(UnexpectedCallDeathTest, EndsAProgramWithoutATestToFailAndSaysWhy) {
    // The statement runs in a child process, so the reporter set to null, which selects the
    // default, does not carry over to the tests of this one. The close must not return: the child
    // has to exit with exitUnexpectedCall, and its error output has to match the text.
    EXPECT_EXIT(
        {
            setUnexpectedCallReporter(nullptr);
            closeNullUnderTheServiceFake();
        },
        ::testing::ExitedWithCode(exitUnexpectedCall),
        "a fake was given a call it does not expect, so the program ends: CloseHandle");
}

} // namespace
} // namespace kadrel::test
