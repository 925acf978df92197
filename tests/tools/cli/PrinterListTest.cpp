// The spooler's list of printers as printers and diagnose read it, through
// the harness's spooler fake, while another program adds and removes
// printers: Wine's spooler then reports lists that changed while they were
// read as read well, which no test can make it do on cue.
#include "tests/tools/cli/ClientRun.h"

#include "harness/FakeSpooler.h"
#include "tools/common/SpoolerBlock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

using kadrel::test::FakeSpooler;
using Lists = std::vector<std::vector<std::wstring>>;

constexpr DWORD exitSuccess = 0;
constexpr DWORD exitCallFailed = 1;

// `reads` reads of the list, each of which came back with one printer twice
// and the other left out.
Lists changedReads(std::size_t reads) {
    return Lists(reads, {L"a", L"a"});
}

// A list that holds a printer twice, or one without a name, changed while
// it was read: it is read again, within the bound of any spooler read, and
// given up with ERROR_RETRY when it still changes at the last attempt.
TEST(PrinterList, AListThatChangedWhileItWasReadIsReadAgainWithinTheBound) {
    const struct {
        const char* what;
        Lists whileChanging;
        bool listed; // the whole list, "a" and "b"
    } cases[] = {
        {"a printer twice and another left out", {{L"a", L"a"}}, true},
        {"a record without a name", {{L"", L"b"}}, true},
        {"changed at every read but the last",
         changedReads(static_cast<std::size_t>(spoolerBlockAttempts) - 1), true},
        {"changed at every read", changedReads(spoolerBlockAttempts), false},
    };
    const std::string cannotList = "cannot be listed: error 1237 (";
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        {
            FakeSpooler spooler;
            spooler.printers = {L"a", L"b"};
            spooler.listsWhileChanging = row.whileChanging;
            const ToolRun run = runCli({L"printers"});
            EXPECT_EQ(run.exitCode, row.listed ? exitSuccess : exitCallFailed) << shown(run);
            if (row.listed) {
                EXPECT_EQ(run.out, "printer \"a\": no port name\nprinter \"b\": no port name\n");
            } else {
                EXPECT_TRUE(
                    contains(run.err, "kadrel-cli printers: the spooler's printers " + cannotList))
                    << run.err;
            }
        }
        {
            FakeSpooler spooler;
            spooler.printers = {L"a", L"b"};
            spooler.listsWhileChanging = row.whileChanging;
            spooler.fail("OpenPrinterW", ERROR_INVALID_PRINTER_NAME);
            const ToolRun run = runCli({L"diagnose", L"x"});
            const std::vector<std::string> lines = linesOf(run.out);
            ASSERT_EQ(lines.size(), 2u) << shown(run);
            const std::string unknown = "step 1 FAILED: the spooler does not know printer \"x\"; ";
            if (row.listed) {
                EXPECT_EQ(lines[1], unknown + "it knows \"a\", \"b\"");
            } else {
                EXPECT_EQ(lines[1].substr(0, unknown.size()), unknown);
                EXPECT_TRUE(contains(lines[1], "the printers it knows " + cannotList)) << lines[1];
            }
        }
    }
}

} // namespace
} // namespace kadrel::tools
