// add-printer in process against the harness's spooler fake, which answers
// as Windows does where Wine's spooler does not: AddPrinterW takes only an
// installed driver and a port that the spooler lists, the Local Port
// monitor answers each command with a status of its own, and a caller
// without administrator rights is refused. The registration under Wine's
// spooler is proven in CommandsTest.cpp.
#include "tests/tools/cli/ClientRun.h"

#include "harness/FakeSpooler.h"
#include "harness/TestPrinter.h"
#include "tools/common/PrinterRegistration.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

using kadrel::test::FakeSpooler;
using kadrel::test::TestPrinter;
using Names = std::vector<std::wstring>;

constexpr DWORD exitSuccess = 0;
constexpr DWORD exitCallFailed = 1;

const std::wstring printer = L"kadrel fake printer";
const std::wstring port = L"KADREL01";
const Names portsAtStart = {L"LPT1:", L"FILE:"};

std::string addedWith(const std::wstring& driver) {
    return "printer \"kadrel fake printer\" on port \"KADREL01\": added with driver \"" +
           utf8(driver) + "\"\n";
}

std::string refused(const std::string& why) {
    return "cannot register printer \"kadrel fake printer\": " + why + "\n";
}

class AddPrinterAsOnWindows : public ::testing::Test {
protected:
    AddPrinterAsOnWindows() { freshSpooler(); }

    // The spooler from now on: one that has seen no call and knows no
    // printer, the two ports of portsAtStart and `drivers`.
    FakeSpooler& freshSpooler(Names drivers = {L"Microsoft Print To PDF"}) {
        fake_.reset();
        FakeSpooler& fresh = fake_.emplace();
        fresh.knowsListedPrintersOnly = true;
        fresh.ports = portsAtStart;
        fresh.drivers = std::move(drivers);
        return fresh;
    }
    FakeSpooler& spooler() { return *fake_; }

    ToolRun add(std::vector<std::wstring> options = {}) {
        options.insert(options.begin(), L"add-printer");
        options.insert(options.end(), {printer, port});
        const ToolRun run = runCli(options);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(spooler().opened(), spooler().closed()) << "handles left open";
        return run;
    }

private:
    std::optional<FakeSpooler> fake_;
};

TEST_F(AddPrinterAsOnWindows, TakesTheDriverNamedOrElseTheFirstInstalledOfTheUsualOnes) {
    const std::string noneOfWindows =
        "none of the drivers it uses is installed (\"Microsoft Print To PDF\", \"Microsoft XPS "
        "Document Writer v4\", \"Microsoft Software Printer Driver\" and \"Generic / Text "
        "Only\"), and Wine's PostScript driver cannot be installed here (AddPrinterDriverW "
        "failed, error 2); ";
    const struct {
        const char* what;
        Names drivers;
        std::vector<std::wstring> options;
        DWORD installError;  // AddPrinterDriverW's, when it fails
        const wchar_t* used; // none: refused
        std::string refusal;
        std::size_t installs;
    } cases[] = {
        {"the first of the list, not the first installed, as the spooler spells it",
         {L"Generic / Text Only", L"HP LaserJet", L"microsoft print to pdf"},
         {},
         0,
         L"microsoft print to pdf",
         "",
         0},
        {"a later one of the list where the first is not installed",
         {L"HP LaserJet", L"Generic / Text Only"},
         {},
         0,
         L"Generic / Text Only",
         "",
         0},
        {"Wine's, installed first, where none of Windows' is",
         {L"HP LaserJet"},
         {},
         0,
         L"Wine PostScript Driver",
         "",
         1},
        {"Wine's as it is once installed",
         {L"Wine PostScript Driver"},
         {},
         0,
         L"Wine PostScript Driver",
         "",
         0},
        {"the one named",
         {L"HP LaserJet", L"Microsoft Print To PDF"},
         {L"--driver", L"hp laserjet"},
         0,
         L"HP LaserJet",
         "",
         0},
        {"Wine's named, installed first",
         {},
         {L"--driver", L"Wine PostScript Driver"},
         0,
         L"Wine PostScript Driver",
         "",
         1},
        {"one named that is not installed",
         {L"HP LaserJet", L"Microsoft Print To PDF"},
         {L"--driver", L"Canon"},
         0,
         nullptr,
         "driver \"Canon\" is not installed; the installed drivers are \"HP LaserJet\" and "
         "\"Microsoft Print To PDF\"",
         0},
        {"one named where none is installed",
         {},
         {L"--driver", L"Canon"},
         0,
         nullptr,
         "driver \"Canon\" is not installed; no driver is installed",
         0},
        {"none of the list installed and Wine's not installable",
         {L"HP LaserJet"},
         {},
         ERROR_FILE_NOT_FOUND,
         nullptr,
         noneOfWindows + "the installed drivers are \"HP LaserJet\": name one with --driver NAME",
         1},
        {"no driver at all",
         {},
         {},
         ERROR_FILE_NOT_FOUND,
         nullptr,
         noneOfWindows + "no driver is installed",
         1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FakeSpooler& fresh = freshSpooler(row.drivers);
        if (row.installError != 0) {
            fresh.fail("AddPrinterDriverW", row.installError);
        }
        const ToolRun run = add(row.options);
        EXPECT_EQ(fresh.countOf("AddPrinterDriverW"), row.installs);
        if (row.used != nullptr) {
            EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
            EXPECT_EQ(run.out, addedWith(row.used));
            ASSERT_EQ(fresh.added.size(), 1u);
            EXPECT_EQ(fresh.added[0].driver, row.used);
            continue;
        }
        EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
        EXPECT_EQ(run.out, refused(row.refusal));
        EXPECT_TRUE(fresh.added.empty());
        EXPECT_EQ(fresh.countOf("XcvDataW"), 0u) << "a port added for a printer without a driver";
        EXPECT_EQ(fresh.ports, portsAtStart);
    }
}

// A port that the spooler does not list is added through the Local Port
// monitor, as the port's name with its NUL, before the printer, and only
// then. When the printer cannot be added, the port added for it is deleted
// again; a port that is not the registration's own stays.
TEST_F(AddPrinterAsOnWindows, AddsAPortTheSpoolerDoesNotListAndOnlyThen) {
    const struct {
        const char* what;
        Names ports;
        void (*arrange)(FakeSpooler&);
        const char* failedCall; // none: added
        DWORD error;
        Names portsAfter;
        std::size_t commands; // XcvDataW calls
    } cases[] = {
        {"a port not listed is added", {L"LPT1:"}, nullptr, nullptr, 0, {L"LPT1:", port}, 1},
        {"a port listed, in any case, is used as it is",
         {L"LPT1:", L"kadrel01"},
         nullptr,
         nullptr,
         0,
         {L"LPT1:", L"kadrel01"},
         0},
        {"the monitor's refusal is its status",
         {L"LPT1:"},
         [](FakeSpooler& s) { s.portStatus = ERROR_INVALID_NAME; },
         "the Local Port monitor's AddPort",
         ERROR_INVALID_NAME,
         {L"LPT1:"},
         1},
        {"XcvDataW failing",
         {L"LPT1:"},
         [](FakeSpooler& s) { s.fail("XcvDataW", ERROR_INVALID_HANDLE); },
         "XcvDataW AddPort",
         ERROR_INVALID_HANDLE,
         {L"LPT1:"},
         1},
        {"a printer that cannot be added takes its port back",
         {L"LPT1:"},
         [](FakeSpooler& s) { s.fail("AddPrinterW", ERROR_INVALID_PARAMETER); },
         "AddPrinterW",
         ERROR_INVALID_PARAMETER,
         {L"LPT1:"},
         2},
        {"a port that another program added since the list was read is not taken back",
         {L"LPT1:"},
         [](FakeSpooler& s) { s.portStatus = ERROR_ALREADY_EXISTS; },
         "AddPrinterW",
         ERROR_UNKNOWN_PORT,
         {L"LPT1:"},
         1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FakeSpooler& fresh = freshSpooler();
        fresh.ports = row.ports;
        if (row.arrange != nullptr) {
            row.arrange(fresh);
        }
        const ToolRun run = add();
        if (row.failedCall == nullptr) {
            EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
            EXPECT_EQ(run.out, addedWith(L"Microsoft Print To PDF"));
        } else {
            // The system's text of the error stands between the two.
            EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
            const std::string start =
                "cannot register printer \"kadrel fake printer\": " + std::string(row.failedCall) +
                ": ";
            const std::string end = " failed, error " + std::to_string(row.error) + "\n";
            EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
            EXPECT_TRUE(run.out.size() > start.size() + end.size() &&
                        run.out.compare(run.out.size() - end.size(), end.size(), end) == 0)
                << run.out;
        }
        EXPECT_EQ(fresh.ports, row.portsAfter);
        EXPECT_EQ(fresh.countOf("XcvDataW"), row.commands);
        if (row.commands != 0) {
            // The monitor changes ports only for a handle that may
            // administer the server; the fake refuses a name without its NUL.
            EXPECT_EQ(fresh.lastOpenedName(), L",XcvMonitor Local Port");
            EXPECT_EQ(fresh.lastOpenedAccess(), DWORD{SERVER_ACCESS_ADMINISTER});
            EXPECT_EQ(fresh.last("XcvDataW").arguments[2], (port.size() + 1) * sizeof(wchar_t));
        }
        if (!fresh.added.empty()) {
            EXPECT_EQ(fresh.added[0].port, port);
        }
    }
}

// Present on the port, the printer is left as it is, whatever driver would
// be chosen; on another port, it is deleted and added again on this one.
TEST_F(AddPrinterAsOnWindows, RegistersAPrinterPresentAgainOnlyOnAnotherPort) {
    const struct {
        const wchar_t* presentOn;
        std::string said;
        std::size_t adds;
    } cases[] = {
        {L"KADREL01", "printer \"kadrel fake printer\" on port \"KADREL01\": already present\n", 0},
        {L"LPT1:",
         "printer \"kadrel fake printer\" on port \"KADREL01\": registered again on this port "
         "with driver \"Microsoft Print To PDF\"\n",
         1},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8(row.presentOn));
        FakeSpooler& fresh = freshSpooler();
        fresh.printers = {printer};
        fresh.printerPorts = {row.presentOn};
        const ToolRun run = add();
        EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
        EXPECT_EQ(run.out, row.said);
        EXPECT_EQ(fresh.countOf("AddPrinterW"), row.adds);
        EXPECT_EQ(fresh.printers, Names{printer});
        EXPECT_EQ(fresh.printerPorts, Names{port});
    }
}

// Every call that changes the spooler's printers, drivers or ports refuses
// a caller without administrator rights with the one error, and each
// refusal is said so, in one line; nothing is left behind.
TEST_F(AddPrinterAsOnWindows, ARefusalForWantOfRightsSaysSoInOneLine) {
    const struct {
        const char* call;
        void (*arrange)(FakeSpooler&);
    } cases[] = {
        {"OpenPrinterW", [](FakeSpooler& s) { s.fail("OpenPrinterW", ERROR_ACCESS_DENIED); }},
        {"AddPrinterDriverW",
         [](FakeSpooler& s) {
             s.drivers.clear();
             s.fail("AddPrinterDriverW", ERROR_ACCESS_DENIED);
         }},
        {"OpenPrinterW of the Local Port monitor",
         [](FakeSpooler& s) { s.fail(FakeSpooler::localPortMonitor, ERROR_ACCESS_DENIED); }},
        {"the Local Port monitor's AddPort",
         [](FakeSpooler& s) { s.portStatus = ERROR_ACCESS_DENIED; }},
        {"DeletePrinter",
         [](FakeSpooler& s) {
             s.printers = {printer};
             s.printerPorts = {L"LPT1:"};
             s.fail("DeletePrinter", ERROR_ACCESS_DENIED);
         }},
        {"AddPrinterW", [](FakeSpooler& s) { s.fail("AddPrinterW", ERROR_ACCESS_DENIED); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.call);
        FakeSpooler& fresh = freshSpooler();
        row.arrange(fresh);
        const ToolRun run = add();
        EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
        EXPECT_EQ(run.out, refused("it needs administrator rights: run kadrel-cli from an "
                                   "elevated prompt (" +
                                   std::string(row.call) + " failed, error 5)"));
        EXPECT_EQ(fresh.ports, portsAtStart);
        EXPECT_TRUE(fresh.added.empty());
    }
}

// The tests' printer takes the port that its registration added with it, and
// only that one: a port that was there before, or that another printer is on
// by the end, stays.
TEST_F(AddPrinterAsOnWindows, ATestPrinterTakesOnlyThePortItAddedWithIt) {
    const struct {
        const char* what;
        Names ports;
        const wchar_t* otherPrinterOn; // a printer registered meanwhile on these ports
        Names portsAfter;
    } cases[] = {
        {"the port it added", portsAtStart, nullptr, portsAtStart},
        {"a port there before", {L"LPT1:", port}, nullptr, {L"LPT1:", port}},
        {"a port another printer is on", portsAtStart, L"KADREL01", {L"LPT1:", L"FILE:", port}},
        {"one of the ports another printer is on",
         portsAtStart,
         L"LPT1:,kadrel01",
         {L"LPT1:", L"FILE:", port}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FakeSpooler& fresh = freshSpooler();
        fresh.ports = row.ports;
        {
            const TestPrinter registered(printer, port);
            EXPECT_EQ(fresh.printerPorts, Names{port});
            if (row.otherPrinterOn != nullptr) {
                fresh.printers.emplace_back(L"other");
                fresh.printerPorts.emplace_back(row.otherPrinterOn);
            }
        }
        EXPECT_EQ(fresh.ports, row.portsAfter);
        EXPECT_EQ(fresh.printers, row.otherPrinterOn != nullptr ? Names{L"other"} : Names{});
        EXPECT_EQ(fresh.opened(), fresh.closed());
    }

    // Whether a printer is on the port cannot be told: it stays.
    FakeSpooler& unlisted = freshSpooler();
    unlisted.ports = {port};
    unlisted.listError = ERROR_ACCESS_DENIED;
    EXPECT_FALSE(removeAddedPort(port));
    EXPECT_EQ(::GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(unlisted.ports, Names{port});
}

} // namespace
} // namespace kadrel::tools
