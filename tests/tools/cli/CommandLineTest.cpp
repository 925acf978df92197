// The client's command line, parsed and answered in process: every spelling
// of help, and each mistake named with a pointer to help.
#include "tests/tools/cli/ClientRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

constexpr DWORD exitSuccess = 0;
constexpr DWORD exitUsage = 2;

TEST(CliHelp, EverySpellingPrintsTheUsageAndItsExitCodesOnStdout) {
    const std::vector<std::vector<std::wstring>> spellings = {
        {L"--help"}, {L"-h"}, {L"help"}, {L"help", L""}};
    for (const auto& arguments : spellings) {
        SCOPED_TRACE(typed(arguments));
        const ToolRun run = runCli(arguments);
        EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
        EXPECT_EQ(run.err, "");
        for (const char* part :
             {"usage:", "kadrel-cli status [--json] [--watch SECONDS [--count N]] PRINTER",
              "kadrel-cli upload [--timeout SECONDS] PORT FILE PARAMETER",
              "kadrel-cli diagnose PRINTER", "kadrel-cli diagnose --port PORT",
              "kadrel-cli printers [--json]", "kadrel-cli add-printer [--driver NAME] NAME PORT",
              "exit codes:", "0  success", "1  the call failed", "2  wrong command line",
              "3  timed out", "130  interrupted"}) {
            EXPECT_TRUE(contains(run.out, part)) << part;
        }
    }
}

// A command's help is its own part of the page, and the exit codes.
TEST(CliHelp, ACommandsHelpIsItsOwnPart) {
    const struct {
        std::vector<std::wstring> arguments;
        const char* own;
        const char* other;
        std::string exitCodes; // the command's own, and no other
    } cases[] = {
        {{L"status", L"--help"}, "kadrel-cli status [--json]", "kadrel-cli upload", "0 1 2 130"},
        {{L"help", L"upload"},
         "kadrel-cli upload [--timeout SECONDS]",
         "kadrel-cli status",
         "0 1 2 3 130"},
        {{L"diagnose", L"-h"}, "kadrel-cli diagnose --port PORT", "kadrel-cli printers", "0 1 2"},
        {{L"printers", L"--help"}, "kadrel-cli printers [--json]", "kadrel-cli diagnose", "0 1 2"},
        {{L"add-printer", L"--help"},
         "kadrel-cli add-printer [--driver NAME] NAME PORT",
         "kadrel-cli status",
         "0 1 2"},
        {{L"help", L"help"}, "kadrel-cli help [COMMAND]", "kadrel-cli status", "0 2"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(typed(row.arguments));
        const ToolRun run = runCli(row.arguments);
        EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
        EXPECT_EQ(run.out.rfind("usage:\n  ", 0), 0u) << run.out;
        EXPECT_TRUE(contains(run.out, row.own)) << run.out;
        EXPECT_FALSE(contains(run.out, row.other)) << run.out;
        const std::size_t codesAt = run.out.find("\nexit codes:\n");
        ASSERT_NE(codesAt, std::string::npos) << run.out;
        std::string codes;
        for (const std::string& line : linesOf(run.out.substr(codesAt + 13))) {
            codes += (codes.empty() ? "" : " ") + line.substr(2, line.find("  ", 2) - 2);
        }
        EXPECT_EQ(codes, row.exitCodes) << run.out;
    }
}

// A mistake within a command points to that command's help, any other to the
// whole page.
TEST(CliMistakes, EachSaysWhatWasWrongThenPointsToHelpAndExitsWithTwo) {
    const struct {
        std::vector<std::wstring> arguments;
        std::string message;
    } cases[] = {
        {{}, "kadrel-cli: no command given"},
        {{L"stat", L"printer"}, "kadrel-cli: unknown command \"stat\": did you mean \"status\"?"},
        {{L"uplaod", L"P"}, "kadrel-cli: unknown command \"uplaod\": did you mean \"upload\"?"},
        {{L"printer"}, "kadrel-cli: unknown command \"printer\": did you mean \"printers\"?"},
        // Two neighbours swapped and a letter added, two edits: still near.
        // "uplaods" is three edits away without the swap, "uplaodd" two.
        {{L"uplaods", L"P"}, "kadrel-cli: unknown command \"uplaods\": did you mean \"upload\"?"},
        {{L"uplaodd", L"P"}, "kadrel-cli: unknown command \"uplaodd\": did you mean \"upload\"?"},
        // A letter or two is near every short name: none is offered.
        {{L"he"},
         "kadrel-cli: unknown command \"he\"; the commands are status, upload, diagnose, "
         "printers, add-printer and help"},
        {{L"u"},
         "kadrel-cli: unknown command \"u\"; the commands are status, upload, diagnose, "
         "printers, add-printer and help"},
        {{L"frobnicate"},
         "kadrel-cli: unknown command \"frobnicate\"; the commands are status, upload, diagnose, "
         "printers, add-printer and help"},
        {{L"help", L"stauts"},
         "kadrel-cli help: unknown command \"stauts\": did you mean \"status\"?"},
        {{L"--verbose"}, "kadrel-cli: unknown option \"--verbose\""},
        {{L"status"}, "kadrel-cli status: PRINTER is required"},
        {{L"upload", L"PORT", L"FILE"}, "kadrel-cli upload: PARAMETER is required"},
        {{L"add-printer", L"NAME"}, "kadrel-cli add-printer: PORT is required"},
        {{L"add-printer", L"NAME", L"PORT", L"--driver"},
         "kadrel-cli add-printer: --driver: expected NAME, and none was given"},
        {{L"status", L"printer", L"--watch"},
         "kadrel-cli status: --watch: expected SECONDS, a number above 0 and at most 86400 such "
         "as 2 or 0.5, and none was given"},
        {{L"status", L"--watch", L"1", L"printer", L"--count"},
         "kadrel-cli status: --count: expected N, a whole number from 1 to 1000000000, and none "
         "was given"},
        {{L"upload", L"P", L"F", L"X", L"--timeout"},
         "kadrel-cli upload: --timeout: expected SECONDS, a number above 0 and at most 86400 "
         "such as 2 or 0.5, and none was given"},
        {{L"diagnose"}, "kadrel-cli diagnose: PRINTER or --port PORT is required"},
        {{L"status", L"printer", L"other"}, "kadrel-cli status: extra argument \"other\""},
        {{L"upload", L"P", L"F", L"X", L"Y"}, "kadrel-cli upload: extra argument \"Y\""},
        {{L"diagnose", L"printer", L"--port", L"P"},
         "kadrel-cli diagnose: PRINTER and --port PORT given; one of them"},
        {{L"status", L"--jsn", L"printer"}, "kadrel-cli status: unknown option \"--jsn\""},
        {{L"status", L"--watch", L"soon", L"printer"},
         "kadrel-cli status: --watch: expected SECONDS, a number above 0 and at most 86400 such "
         "as 2 or 0.5, not \"soon\""},
        {{L"status", L"--watch", L"0", L"printer"}, "kadrel-cli status: --watch: expected SECONDS"},
        {{L"status", L"--watch", L"1e3", L"printer"},
         "kadrel-cli status: --watch: expected SECONDS"},
        {{L"status", L"--watch", L"1", L"--count", L"0", L"printer"},
         "kadrel-cli status: --count: expected N, a whole number from 1 to 1000000000, not \"0\""},
        {{L"status", L"--count", L"2", L"printer"}, "kadrel-cli status: --count requires --watch"},
        {{L"upload", L"--timeout", L"2.5s", L"P", L"F", L"X"},
         "kadrel-cli upload: --timeout: expected SECONDS"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(typed(row.arguments));
        const ToolRun run = runCli(row.arguments);
        EXPECT_EQ(run.exitCode, exitUsage) << shown(run);
        EXPECT_EQ(run.out, "");
        const std::vector<std::string> lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_TRUE(contains(lines[0], row.message)) << lines[0];
        // "kadrel-cli status: ..." points to "kadrel-cli status --help"; help's
        // own mistake, an unknown command, to the whole page.
        const std::string tool = "kadrel-cli";
        ASSERT_EQ(row.message.rfind(tool, 0), 0u);
        const std::string command =
            row.message.substr(tool.size(), row.message.find(':') - tool.size());
        const bool ownHelp = !command.empty() && command != " help";
        EXPECT_EQ(lines[1], "see " + tool + (ownHelp ? command : std::string()) + " --help");
    }
}

} // namespace
} // namespace kadrel::tools
