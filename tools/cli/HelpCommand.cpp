#include "tools/cli/HelpCommand.h"

#include "tools/cli/CommandTable.h"
#include "tools/common/HelpLayout.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {
namespace {

using Kind = Option::Kind;
using Shown = Option::Shown;

// Where the lines of a row's part stand: its usage lines, its texts, and its
// options' names and their texts.
constexpr std::size_t usageIndent = 2;
constexpr std::size_t textIndent = 6;
constexpr Columns optionColumns{textIndent, 25};

constexpr char heading[] =
    "kadrel-cli: calls kadrel.dll from the command line, as any application would,\n"
    "and says what it answered.\n"
    "\n";

struct ExitCodeMeaning {
    ExitCode code;
    std::string_view meaning;
};
constexpr ExitCodeMeaning meanings[] = {
    {ExitCode::success, "success: the call succeeded, or every diagnose step passed"},
    {ExitCode::callFailed, "the call failed, or a diagnose step failed"},
    {ExitCode::usage, "wrong command line"},
    {ExitCode::timedOut, "timed out: no outcome within --timeout"},
    {ExitCode::interrupted, "interrupted: Ctrl-C or Ctrl-Break, where the console passes it on"},
};

// A row's part of the help: each form's usage line and its text, then the
// options that have a text of their own.
std::string part(const Command& command) {
    std::string text;
    const std::vector<OptionList> forms = formsOf(command);
    for (std::size_t i = 0; i < forms.size(); ++i) {
        const std::string options = synopsis(forms[i]);
        text += indentedLines("kadrel-cli " + std::string(command.name) +
                                  (options.empty() ? "" : " " + options),
                              usageIndent);
        text += indentedLines(i == 0 ? command.summary : forms[i].begin()->help, textIndent);
    }
    for (const Option& option : command.options) {
        if (!option.help.empty() && option.shown != Shown::alternative) {
            text += twoColumns(optionColumns, label(option), option.help);
        }
    }
    return text;
}

// The lines of the exit codes that `shown` holds; all of them for the whole
// page.
template <class Shown>
std::string exitCodeLines(Shown shown) {
    std::string text = "\nexit codes:\n";
    for (const ExitCodeMeaning& exitCode : meanings) {
        if (shown(exitCode.code)) {
            text += "  " + std::to_string(static_cast<int>(exitCode.code)) + "  " +
                    std::string(exitCode.meaning) + "\n";
        }
    }
    return text;
}

std::string wholePage() {
    std::string text = std::string(heading) + "usage:\n";
    for (const Command* command : commandTable()) {
        text += part(*command);
    }
    return text + exitCodeLines([](ExitCode) { return true; });
}

constexpr Option options[] = {
    {Kind::text, Shown::optional, "COMMAND", "", ""},
    {Kind::literal, Shown::required, "| COMMAND --help | --help | -h", "", ""},
};

ExitCode run(const Given& given, Console& console) {
    const std::optional<std::wstring> topic = given.optionalText("COMMAND");
    // An empty COMMAND asks for the whole page too.
    if (!topic || topic->empty()) {
        console.out(wholePage());
        return ExitCode::success;
    }
    const std::string typed = wtf8(*topic);
    const Command* command = findCommand(typed);
    if (command == nullptr) {
        throw UsageError("kadrel-cli help: " + unknownCommand(typed));
    }
    console.out("usage:\n" + part(*command) + exitCodeLines([command](ExitCode code) {
                    return std::find(command->exitCodes.begin(), command->exitCodes.end(), code) !=
                           command->exitCodes.end();
                }));
    return ExitCode::success;
}

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::usage};

} // namespace

const Command helpCommand = {"help", "this page, or one command's part of it", options, &run,
                             exitCodes};

} // namespace kadrel::tools
