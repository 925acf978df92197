// The command table: every row's usage is what the parser reads, every
// command's help is reachable both ways and is its part of the whole page,
// and every command is among those that a misspelling is matched against.
#include "tests/tools/cli/ClientRun.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/CommandTable.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

constexpr DWORD exitSuccess = 0;
constexpr DWORD exitUsage = 2;

// A command line that gives every row of one form of `command`, as its usage
// line shows them, with a value each rows' checks take.
std::vector<std::wstring> commandLineOf(const Command& command, OptionList form) {
    std::vector<std::wstring> arguments = {wide(command.name)};
    for (const Option& row : form) {
        switch (row.kind) {
        case Option::Kind::flag:
            arguments.push_back(wide(row.name));
            break;
        case Option::Kind::text:
        case Option::Kind::seconds:
        case Option::Kind::count:
            if (!row.isArgument()) {
                arguments.push_back(wide(row.name));
            }
            arguments.push_back(L"7");
            break;
        case Option::Kind::literal:
            break;
        }
    }
    return arguments;
}

// What the usage promises, the parser takes: each form of each command,
// given all its rows, calls that command with every row given.
TEST(CommandTable, EveryFormAsItsUsageShowsItCallsItsCommandWithEveryRow) {
    for (const Command* command : commandTable()) {
        if (command->isToolOption()) {
            continue;
        }
        for (const OptionList& form : formsOf(*command)) {
            const std::vector<std::wstring> arguments = commandLineOf(*command, form);
            SCOPED_TRACE(typed(arguments));
            const std::vector<const wchar_t*> argv =
                kadrel::test::argumentVector(L"kadrel-cli", arguments);
            const Invocation invocation =
                parseCommandLine(static_cast<int>(argv.size()), argv.data());
            ASSERT_EQ(invocation.command, command);
            for (const Option& row : form) {
                if (row.kind != Option::Kind::literal) {
                    EXPECT_TRUE(invocation.given.has(row.name)) << row.name;
                }
            }
        }
    }
}

// A command's code that asks for a row it does not have, a misspelt name or
// another command's, is told so at once, whatever the command line gave.
TEST(CommandTable, AskingForARowThatTheCommandDoesNotHaveIsAFault) {
    const Given given(*findCommand("status"));
    EXPECT_FALSE(given.has("--json"));
    EXPECT_THROW(given.has("--jsn"), std::logic_error);
    EXPECT_THROW(given.seconds("--timeout"), std::logic_error);
    EXPECT_THROW(given.text("PRINTER"), std::logic_error) << "required, but not given";
}

// The whole page's lines of the exit codes that `command` gives, in the
// page's order.
std::string ownExitCodes(const std::string& wholePage, const Command& command) {
    const std::string heading = "\nexit codes:\n";
    std::string text = heading;
    for (const std::string& line : linesOf(wholePage.substr(wholePage.find(heading)))) {
        for (const ExitCode code : command.exitCodes) {
            if (line.rfind("  " + std::to_string(static_cast<int>(code)) + "  ", 0) == 0) {
                text += line + "\n";
            }
        }
    }
    return text;
}

// `help NAME` and `NAME --help` print the same page: the command's part of
// the whole page, then the lines of its own exit codes. The whole page holds
// every row's part in the table's order, the tool's own options among them,
// and every exit code.
TEST(CommandTable, EveryCommandsHelpIsReachableBothWaysAndIsItsPartOfTheWholePage) {
    const ToolRun whole = runCli({L"help"});
    ASSERT_EQ(whole.exitCode, exitSuccess) << shown(whole);
    std::size_t previous = 0;
    for (const Command* command : commandTable()) {
        const std::string usage = "  kadrel-cli " + std::string(command->name);
        SCOPED_TRACE(usage);
        const std::size_t at = whole.out.find(usage + (command->isToolOption() ? "\n" : ""));
        ASSERT_NE(at, std::string::npos) << whole.out;
        EXPECT_GT(at, previous) << "out of the table's order";
        previous = at;
        if (command->isToolOption()) {
            continue;
        }
        const ToolRun asked = runCli({L"help", wide(command->name)});
        const ToolRun flagged = runCli({wide(command->name), L"--help"});
        EXPECT_EQ(asked.exitCode, exitSuccess) << shown(asked);
        EXPECT_EQ(flagged.exitCode, exitSuccess) << shown(flagged);
        EXPECT_EQ(asked.out, flagged.out);
        ASSERT_EQ(asked.out.rfind("usage:\n" + usage, 0), 0u) << asked.out;
        const std::string exitCodes = ownExitCodes(whole.out, *command);
        EXPECT_EQ(linesOf(exitCodes).size(), command->exitCodes.size() + 2) << exitCodes;
        ASSERT_GE(asked.out.size(), exitCodes.size());
        const std::size_t partEnd = asked.out.size() - exitCodes.size();
        EXPECT_EQ(asked.out.substr(partEnd), exitCodes);
        const std::size_t partStart = std::string("usage:\n").size();
        const std::string part = asked.out.substr(partStart, partEnd - partStart);
        EXPECT_EQ(whole.out.find(part), at) << part;
    }
}

// Each command is offered for a misspelling of it and listed when nothing is
// near; the tool's own options are neither.
TEST(CommandTable, EveryCommandIsInTheMisspellingList) {
    const ToolRun farOff = runCli({L"frobnicate"});
    ASSERT_EQ(farOff.exitCode, exitUsage) << shown(farOff);
    const std::string listed = "; the commands are ";
    const std::size_t start = farOff.err.find(listed);
    ASSERT_NE(start, std::string::npos) << farOff.err;
    std::string list = farOff.err.substr(start + listed.size());
    list = ", " + list.substr(0, list.find('\n'));
    list.replace(list.rfind(" and "), 5, ", ");
    for (const Command* command : commandTable()) {
        const std::string name(command->name);
        SCOPED_TRACE(name);
        EXPECT_EQ(contains(list + ",", ", " + name + ","), !command->isToolOption()) << list;
        if (command->isToolOption()) {
            continue;
        }
        const ToolRun run = runCli({wide(name.substr(0, name.size() - 1))});
        EXPECT_EQ(run.exitCode, exitUsage) << shown(run);
        EXPECT_TRUE(contains(run.err, ": did you mean \"" + name + "\"?")) << run.err;
    }
}

} // namespace
} // namespace kadrel::tools
