// The client's diagnose walk in process, with the harness's spooler fake in
// the tools' spooler table for the first three steps: the answers Wine's
// spooler cannot be made to give (a refusal of full access, a failed read, a
// list of printers of the test's own). The pipes and the semaphore of steps 4
// and 5 are looked for for real, and step 6 is a real query through the DLL,
// which has its own spooler calls; neither can find what the fake printer
// names, so those steps fail.
#include "tests/tools/cli/ClientRun.h"

#include "harness/FakeSpooler.h"
#include "harness/ProgramFolder.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

using kadrel::test::FakeSpooler;
using kadrel::test::uniqueName;

constexpr DWORD exitCallFailed = 1;

class Diagnose : public ::testing::Test {
protected:
    Diagnose() { freshSpooler(); }

    // The walk's lines after its heading.
    std::vector<std::string> steps() {
        const ToolRun run = runCli({L"diagnose", printer_});
        EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
        EXPECT_EQ(run.err, "");
        std::vector<std::string> lines = linesOf(run.out);
        EXPECT_EQ(lines.front(), "diagnose printer \"" + utf8(printer_) + "\"");
        lines.erase(lines.begin());
        return lines;
    }

    // The spooler from now on: one that has seen no call and knows the
    // printer on `port_`.
    FakeSpooler& freshSpooler() {
        fake_.reset();
        fake_.emplace().portName = port_.c_str();
        return *fake_;
    }
    FakeSpooler& spooler() { return *fake_; }
    // Wine's spooler from now on, through the tools' table as the program has it.
    void realSpooler() { fake_.reset(); }

    const std::wstring printer_ = uniqueName(L"diagnosed");
    const std::wstring port_ = uniqueName(L"diagnosed-port");

private:
    std::optional<FakeSpooler> fake_;
};

// A printer the spooler does not know is the end of the walk; a few of the
// names it does know are offered, for a misspelt one.
TEST_F(Diagnose, UnknownPrinterNamesWhatTheSpoolerKnows) {
    const std::string unknown =
        "step 1 FAILED: the spooler does not know printer \"" + utf8(printer_) + "\"; ";
    const struct {
        std::vector<std::wstring> printers;
        DWORD listError;
        std::string said;
    } cases[] = {
        {{L"a", L"b"}, 0, "it knows \"a\", \"b\""},
        {{L"a", L"b", L"c", L"d", L"e", L"f", L"g"},
         0,
         "it knows \"a\", \"b\", \"c\", \"d\", \"e\" and 2 more"},
        {{}, 0, "it knows no printer at all: register one with kadrel-cli add-printer NAME PORT"},
        {{}, ERROR_ACCESS_DENIED, "the printers it knows cannot be listed: error 5 ("},
    };
    spooler().fail("OpenPrinterW", ERROR_INVALID_PRINTER_NAME);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.said);
        spooler().printers = row.printers;
        spooler().listError = row.listError;
        const std::vector<std::string> lines = steps();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].substr(0, unknown.size() + row.said.size()), unknown + row.said);
    }

    // And as the real spooler answers a name it does not know.
    realSpooler();
    const std::vector<std::string> lines = steps();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, unknown.size() + 8), unknown + "it knows");
}

// Step 2 opens the printer as the library does: for full access, with the
// data type "RAW".
TEST_F(Diagnose, StepTwoOpensThePrinterAsTheLibraryDoes) {
    const std::vector<std::string> lines = steps();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "step 1 passed: the spooler knows printer \"" + utf8(printer_) + "\"");
    EXPECT_EQ(lines[1], "step 2 passed: it opens with full access (PRINTER_ALL_ACCESS), as the "
                        "library asks");
    EXPECT_EQ(lines[2], "step 3 passed: its port is \"" + utf8(port_) + "\"");
    EXPECT_EQ(spooler().countOf("OpenPrinterW"), 2u);
    EXPECT_EQ(spooler().lastOpenedAccess(), DWORD{PRINTER_ALL_ACCESS});
    EXPECT_EQ(spooler().lastOpenedDatatype(), L"RAW");
    EXPECT_EQ(spooler().opened(), spooler().closed());
}

// Without full access the library cannot open the printer; the walk reads
// the port with the access it has and goes on.
TEST_F(Diagnose, RefusedFullAccessFailsStepTwoAndTheWalkGoesOn) {
    spooler().refusedAccess = PRINTER_ACCESS_ADMINISTER;
    const std::vector<std::string> lines = steps();
    ASSERT_EQ(lines.size(), 6u);
    const std::string refused = "step 2 FAILED: it does not open with full access "
                                "(PRINTER_ALL_ACCESS), as the library asks: error 5 (";
    EXPECT_EQ(lines[1].substr(0, refused.size()), refused);
    EXPECT_TRUE(contains(lines[1], "; the caller needs the right to administer the printer"));
    EXPECT_EQ(lines[2], "step 3 passed: its port is \"" + utf8(port_) + "\"");
    EXPECT_EQ(spooler().opened(), spooler().closed());
}

TEST_F(Diagnose, AnUnreadablePortEndsTheWalkAtStepThree) {
    const struct {
        const char* what;
        void (*arrange)(FakeSpooler&);
        std::string said;
    } cases[] = {
        {"record unreadable", [](FakeSpooler& s) { s.fail("GetPrinterW", ERROR_INVALID_HANDLE); },
         "step 3 FAILED: its level-2 information cannot be read: error 6 ("},
        {"no port name", [](FakeSpooler& s) { s.withoutPortName = true; },
         "step 3 FAILED: the spooler gives it no port name, so the library answers 5 "
         "(ERROR_ACCESS_DENIED); register it on a port"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        FakeSpooler& fresh = freshSpooler();
        row.arrange(fresh);
        const std::vector<std::string> lines = steps();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[2].substr(0, row.said.size()), row.said);
        EXPECT_EQ(fresh.opened(), fresh.closed());
    }
}

} // namespace
} // namespace kadrel::tools
