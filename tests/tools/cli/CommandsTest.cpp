// The client's commands run in process against the real DLL, printers in
// Wine's spooler and the stand-in service as a process of its own: what each
// prints, and the exit code each outcome gives.
#include "tests/tools/cli/ClientRun.h"

#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "tests/support/ExpectedProtocol.h"
#include "tools/common/BoundedCall.h"
#include "tools/common/LocalPorts.h"
#include "tools/common/OpenPrinter.h"
#include "tools/common/PrinterRegistration.h"
#include "tools/common/Quoted.h"
#include "tools/common/SpoolerBlock.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

using kadrel::test::ServiceProcess;
using kadrel::test::TestPrinter;
using kadrel::test::uniqueName;
namespace protocol = kadrel::test::protocol;
using com::VornDelvarine::UniquePrinterHandle;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr DWORD exitSuccess = 0;
constexpr DWORD exitCallFailed = 1;
constexpr DWORD exitTimedOut = 3;

TEST(CliStatus, SucceedingQueryPrintsTheRecordFieldByField) {
    const std::wstring port = uniqueName(L"table-port");
    const TestPrinter printer(uniqueName(L"table"), port);
    const ServiceProcess service({L"--port", port, L"--status-reply",
                                  L"fields:value0=1,value3=7,value16=4042322160,byte0=0x10,"
                                  L"byte1=2,data=0a0b0c"});

    const ToolRun run = runCli({L"status", printer.name()});

    EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "status of printer \"" + utf8(printer.name()) +
                           "\"\n"
                           "GetVornPrinterStatusW: result 1, last error 0: status read\n"
                           "  value0               1  0x00000001\n"
                           "  value1               0  0x00000000\n"
                           "  value2               0  0x00000000\n"
                           "  value3               7  0x00000007\n"
                           "  value4               0  0x00000000\n"
                           "  value5               0  0x00000000\n"
                           "  value6               0  0x00000000\n"
                           "  value7               0  0x00000000\n"
                           "  value8               0  0x00000000\n"
                           "  value9               0  0x00000000\n"
                           "  value10              0  0x00000000\n"
                           "  value11              0  0x00000000\n"
                           "  value12              0  0x00000000\n"
                           "  value13              0  0x00000000\n"
                           "  value14              0  0x00000000\n"
                           "  value15              0  0x00000000\n"
                           "  value16     4042322160  0xf0f0f0f0\n"
                           "  byte0               16  0x10\n"
                           "  byte1                2  0x02\n"
                           "  dataLength           3\n"
                           "  data        0a 0b 0c\n");
}

// Only "finish" is a success; any other answer, even one the library
// returns 1 for, is not.
TEST(CliUpload, OnlyAFinishedUploadExitsWithZero) {
    const struct {
        const wchar_t* reply;
        DWORD exitCode;
        std::string outcome;
    } cases[] = {
        {L"text:finish", exitSuccess,
         "SetUploadFileW: result 1, last error 0: finished: the service answered \"finish\""},
        {L"text:other", exitCallFailed,
         "SetUploadFileW: result 1, last error 1: the service answered something else"},
        {L"none", exitCallFailed,
         "SetUploadFileW: result 0, last error 21: the service answered with no bytes"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8(row.reply));
        const std::wstring port = uniqueName(L"answered");
        const ServiceProcess service({L"--port", port, L"--upload-reply", row.reply});
        const ToolRun run = runCli({L"upload", port, L"report.pdf", L"copies=2"});
        EXPECT_EQ(run.exitCode, row.exitCode) << shown(run);
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_EQ(lines.size(), 2u) << run.out;
        EXPECT_EQ(lines[0],
                  "upload port \"" + utf8(port) + "\" file \"report.pdf\" parameter \"copies=2\"");
        EXPECT_EQ(lines[1], row.outcome);
    }
}

// Served, an upload finishes with or without a bound and warns of nothing;
// the service reads the texts from the client's memory, also from the thread
// that a bound puts the call on.
TEST(CliUpload, ServedUploadFinishesWithOrWithoutTimeoutAndNoWarning) {
    const std::wstring port = uniqueName(L"served-upload");
    ServiceProcess service({L"--port", port});
    const std::vector<std::vector<std::wstring>> commands = {
        {L"upload", port, L"report.pdf", L"copies=2"},
        {L"upload", L"--timeout", L"10", port, L"report.pdf", L"copies=2"},
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(typed(commands[i]));
        const ToolRun run = runCli(commands[i]);
        EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(contains(run.out, "SetUploadFileW: result 1, last error 0: finished"))
            << run.out;
        const std::vector<std::string> uploads = service.waitForLines("upload port=", i + 1);
        ASSERT_EQ(uploads.size(), i + 1);
        EXPECT_EQ(uploads[i],
                  "upload port=\"" + utf8(port) + "\" file=\"report.pdf\" parameter=\"copies=2\"");
    }
}

// A fraction of a second is waited as such, not cut to whole seconds.
TEST(CliUpload, TimeoutInFractionsOfASecondGivesUpAfterThatLong) {
    const std::wstring port = uniqueName(L"nobody-fraction");
    const auto start = Clock::now();
    const ToolRun run = runCli({L"upload", L"--timeout", L"0.5", port, L"report.pdf", L"x"});
    const auto elapsed = Clock::now() - start;

    EXPECT_EQ(run.exitCode, exitTimedOut) << shown(run);
    EXPECT_GE(elapsed, 450ms);
    EXPECT_LT(elapsed, 5s);
    EXPECT_TRUE(contains(run.out, "SetUploadFileW: no outcome within 0.5 s: no service admitted "
                                  "the upload to port \"" +
                                      utf8(port) + "\""))
        << run.out;
    EXPECT_EQ(run.err, ""); // with a bound, no warning
}

// Without a bound the call waits for ever, as the library's does, so it is
// left waiting on a thread of its own once the warning is seen.
TEST(CliUpload, WithoutTimeoutWarnsBeforeWaitingForAServiceThatIsNotThere) {
    const std::wstring port = uniqueName(L"nobody-unbounded");
    const auto console = std::make_shared<CapturedConsole>();
    const std::future<ToolRun> waiting = startDetached([console, port] {
        return kadrel::test::runInProcess(&runClient, L"kadrel-cli",
                                          {L"upload", port, L"report.pdf", L"copies=2"}, *console);
    });
    const std::string warning = "kadrel-cli: warning: no upload semaphore \"" +
                                utf8(protocol::uploadSemaphoreName(port)) +
                                "\": no service admits uploads to port \"" + utf8(port) +
                                "\", so this call may wait for ever; --timeout SECONDS bounds it\n";
    const auto deadline = Clock::now() + 10s;
    while (console->errors().empty() && Clock::now() < deadline) {
        ::Sleep(10);
    }
    EXPECT_EQ(console->errors(), warning);
    EXPECT_EQ(waiting.wait_for(1s), std::future_status::timeout) << "the upload did not wait";
}

// Runs kadrel-cli's list of printers, `arguments`, again, up to five runs in
// all, while its output leaves out one of `printers` (each as the output
// shows it), saying so each time. Under Wine,
// EnumPrintersW can answer a list that leaves out a printer that is there
// while another process adds one (the other tests do, beside this one), and
// one list cannot show what it left out, so neither can the tool. Windows'
// spooler builds each list under its own lock.
ToolRun runListingAll(const std::vector<std::wstring>& arguments,
                      const std::vector<std::string>& printers) {
    ToolRun run = runCli(arguments);
    for (int runs = 1; runs < 5; ++runs) {
        bool all = true;
        for (const std::string& shown : printers) {
            all = all && contains(run.out, shown);
        }
        if (all) {
            break;
        }
        std::printf("the list left out one of this test's printers: running it again\n");
        run = runCli(arguments);
    }
    return run;
}

// Names hold any UTF-16 code units, and reach the library exactly as the
// command line held them: a surrogate that is not half of a pair included.
// Every line shows them escaped alike, and the JSON keeps every code unit.
TEST(CliArguments, ReachTheLibraryExactlyLoneSurrogatesIncluded) {
    const std::wstring lone(1, wchar_t(0xD800));
    const std::wstring port = uniqueName(L"exact-port");
    const TestPrinter printer(uniqueName(L"atk") + lone + L"lone \u202Eevil\u202C", port);
    ServiceProcess service({L"--port", port, L"--status-reply", L"fields:value3=7"});

    const ToolRun status = runCli({L"status", printer.name()});
    EXPECT_EQ(status.exitCode, exitSuccess) << shown(status);
    EXPECT_TRUE(contains(status.out, "status of printer " + inQuotes(printer.name())));
    EXPECT_TRUE(contains(status.out, "<U+D800>lone <U+202E>evil<U+202C>\"\n")) << status.out;
    EXPECT_TRUE(contains(status.out, "result 1, last error 0")) << status.out;

    const ToolRun json = runCli({L"status", L"--json", printer.name()});
    EXPECT_EQ(json.exitCode, exitSuccess) << shown(json);
    EXPECT_TRUE(contains(json.out, "{\"printer\":\"" + utf8(uniqueName(L"atk")) +
                                       "\\ud800lone \\u202eevil\\u202c\",\"result\":1,"))
        << json.out;

    const ToolRun list = runListingAll({L"printers"}, {"printer " + inQuotes(printer.name())});
    EXPECT_TRUE(contains(list.out, "printer " + inQuotes(printer.name()) + " on port "))
        << list.out;
    const ToolRun listJson =
        runListingAll({L"printers", L"--json"}, {"{\"name\":" + inJsonQuotes(printer.name())});
    EXPECT_TRUE(contains(listJson.out, "{\"name\":" + inJsonQuotes(printer.name()) + ",\"port\":"))
        << listJson.out;

    const std::wstring file = L"C:\\jobs\\" + lone + L"report.pdf";
    const std::wstring parameter = std::wstring(L"copies=1") + wchar_t(0xDFFF);
    const ToolRun upload = runCli({L"upload", port, file, parameter});
    EXPECT_EQ(upload.exitCode, exitSuccess) << shown(upload);
    // The service reports every code unit beyond ASCII as \uXXXX.
    const std::string reported = "upload port=\"" + utf8(port) +
                                 "\" file=\"C:\\\\jobs\\\\\\ud800report.pdf\" "
                                 "parameter=\"copies=1\\udfff\"";
    EXPECT_TRUE(service.waitForLine(reported)) << "no line " << reported;
}

// A name is shown escaped: nothing in it reaches the terminal as a control.
TEST(CliStatus, NamesAreShownEscapedAndAFailureSaysWhereToLook) {
    const std::wstring printer = L"atk\x01\x1b[31mRED\x07\x7f \"" + uniqueName(L"q") + L"\"";
    const ToolRun run = runCli({L"status", printer});
    EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], "status of printer \"atk<U+0001><U+001B>[31mRED<U+0007><U+007F> <U+0022>" +
                            utf8(uniqueName(L"q")) + "<U+0022>\"");
    EXPECT_EQ(lines[1], "GetVornPrinterStatusW: result 0, last error 5: the printer is unknown or "
                        "cannot be opened with full access, the printer's level-2 information "
                        "could not be read, it has no port name, or memory ran out (kadrel-cli "
                        "diagnose PRINTER says which)");
}

// Every printer with its port and whether a service serves it; a port that
// reaches the service's pipes but not its semaphore is named as such.
TEST(CliPrinters, ListsEachPrinterWithItsPortAndItsService) {
    const std::wstring servedPort = uniqueName(L"listed-PORT");
    const TestPrinter served(uniqueName(L"listed-served"), servedPort);
    const TestPrinter unserved(uniqueName(L"listed-unserved"), uniqueName(L"listed-nobody"));
    std::wstring otherCase = servedPort;
    otherCase.replace(otherCase.find(L"PORT"), 4, L"port");
    const TestPrinter mismatched(uniqueName(L"listed-case"), otherCase);
    const ServiceProcess service({L"--port", servedPort});
    // The names are plain ASCII, so each reads alike in the text and the JSON.
    const std::vector<std::string> names = {utf8(served.name()), utf8(unserved.name()),
                                            utf8(mismatched.name())};

    const ToolRun run = runListingAll({L"printers"}, names);
    EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
    const auto lineOf = [&](const TestPrinter& printer) {
        for (const std::string& line : linesOf(run.out)) {
            if (line.rfind("printer " + inQuotes(printer.name()) + " ", 0) == 0) {
                return line;
            }
        }
        return std::string("(no line)");
    };
    EXPECT_EQ(lineOf(served), "printer " + inQuotes(served.name()) + " on port " +
                                  inQuotes(servedPort) + ": served")
        << shown(run);
    EXPECT_EQ(lineOf(unserved), "printer " + inQuotes(unserved.name()) + " on port " +
                                    inQuotes(uniqueName(L"listed-nobody")) +
                                    ": not served: no service serves this port")
        << shown(run);
    EXPECT_TRUE(contains(lineOf(mismatched), "the pipes answer to this port name, but no "
                                             "semaphore has it"))
        << shown(run);

    const ToolRun json = runListingAll({L"printers", L"--json"}, names);
    EXPECT_EQ(json.exitCode, exitSuccess) << shown(json);
    const std::string servedObject = "{\"name\":\"" + utf8(served.name()) + "\",\"port\":\"" +
                                     utf8(servedPort) +
                                     "\",\"statusPipe\":true,\"uploadPipe\":true,"
                                     "\"uploadSemaphore\":true}";
    EXPECT_TRUE(contains(json.out, servedObject)) << json.out;
    EXPECT_TRUE(contains(json.out, "\"port\":\"" + utf8(otherCase) +
                                       "\",\"statusPipe\":true,\"uploadPipe\":true,"
                                       "\"uploadSemaphore\":false}"))
        << json.out;
}

// The port and the driver of a printer as the spooler has them, read past
// the registration; none when it cannot be opened or read.
struct PrinterRecord {
    std::wstring port;
    std::wstring driver;
};
std::optional<PrinterRecord> recordOf(const std::wstring& name) {
    const UniquePrinterHandle printer = openPrinter(name, {nullptr, nullptr, PRINTER_ACCESS_USE});
    if (!printer) {
        return std::nullopt;
    }
    const std::optional<SpoolerBlock> block =
        readSpoolerBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return ::GetPrinterW(printer.get(), 2, buffer, size, needed);
        });
    if (!block || block->empty()) {
        return std::nullopt;
    }
    const auto& info = *reinterpret_cast<const PRINTER_INFO_2W*>(block->data());
    return PrinterRecord{info.pPortName != nullptr ? info.pPortName : L"",
                         info.pDriverName != nullptr ? info.pDriverName : L""};
}

// Under Wine's spooler, which lists no port that was not added and takes a
// printer on any: each port is added and listed, the printer is on it with
// the driver that the line names, and the ports that were added go with the
// printer.
TEST(CliAddPrinter, RegistersOnceAndAgainOnAnotherPort) {
    const std::wstring name = uniqueName(L"added");
    const std::wstring port = uniqueName(L"added-port");
    const std::wstring otherPort = uniqueName(L"added-other-port");
    // Ports of this run's own, which it may delete at its end.
    ASSERT_FALSE(spoolerListsPort(port));
    ASSERT_FALSE(spoolerListsPort(otherPort));
    const std::string start = "printer \"" + utf8(name) + "\" on port \"";
    const struct {
        const std::wstring& port;
        std::string said;
        bool namesDriver;
    } steps[] = {
        {port, "added", true},
        {port, "already present", false},
        {otherPort, "registered again on this port", true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.said);
        const ToolRun run = runCli({L"add-printer", name, step.port});
        EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
        const std::optional<PrinterRecord> record = recordOf(name);
        ASSERT_TRUE(record) << "the printer cannot be read";
        EXPECT_EQ(record->port, step.port);
        EXPECT_TRUE(spoolerListsPort(step.port));
        EXPECT_EQ(run.out,
                  start + utf8(step.port) + "\": " + step.said +
                      (step.namesDriver ? " with driver " + inQuotes(record->driver) : "") + "\n");
    }
    EXPECT_TRUE(unregisterPrinter(name));
    EXPECT_TRUE(removeAddedPort(port));
    EXPECT_TRUE(removeAddedPort(otherPort));
    EXPECT_FALSE(spoolerListsPort(port));
    EXPECT_FALSE(spoolerListsPort(otherPort));
}

} // namespace
} // namespace kadrel::tools
