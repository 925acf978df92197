#include "tools/cli/CommandLine.h"

#include "tools/cli/CommandTable.h"
#include "tools/cli/HelpCommand.h"
#include "tools/common/Numbers.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kadrel::tools {
namespace {

using Kind = Option::Kind;
using Shown = Option::Shown;

// Below 4,294,967,295, so an accepted count fits the std::uint32_t that holds it.
constexpr std::uint32_t maxCount = 1'000'000'000;

// An argument as the user typed it, for a message: CLI11 works in bytes, and
// the arguments reach it without loss (wtf8()), lone surrogates included.
std::string shownArgument(const std::string& argument) {
    return inQuotes(fromWtf8(argument));
}

// What an option's value must be, for the messages of a wrong or a missing
// one: "SECONDS, a number above 0 and at most 86400 such as 2 or 0.5".
std::string expected(const Option& row) {
    switch (row.kind) {
    case Kind::seconds:
        return std::string(row.valueName) + ", a number above 0 and at most " +
               std::to_string(maxSeconds) + " such as 2 or 0.5";
    case Kind::count:
        return std::string(row.valueName) + ", a whole number from 1 to " +
               std::to_string(maxCount);
    default:
        return std::string(row.valueName);
    }
}

// Checks a value of `row`'s kind, which `read` reads.
template <class Read>
CLI::Validator valueOf(const Option& row, Read read) {
    return CLI::Validator(
        [&row, read](std::string& text) -> std::string {
            if (read(text)) {
                return {};
            }
            return "expected " + expected(row) + ", not " + shownArgument(text);
        },
        std::string(row.valueName));
}

// With a start position of 0, rfind can match only at the first character, so the rest of the text
// is not searched. A lone "-" counts as an option; an empty argument does not.
bool isOption(const std::string& argument) noexcept {
    return argument.rfind('-', 0) == 0;
}

// "A or B" and "A and B" of a command's forms.
std::string joined(const std::vector<std::string>& texts, const std::string& separator) {
    std::string text;
    for (const std::string& each : texts) {
        text += (text.empty() ? "" : separator) + each;
    }
    return text;
}

// The command line as CLI11 reads it, set up from the command table: every
// text in the bytes of wtf8(), made wide again by Given.
class Parser {
public:
    Parser() {
        app_.set_help_flag("-h,--help");
        for (const Command* row : commandTable()) {
            if (row->isToolOption()) {
                toolOptions_.push_back({row, app_.add_flag(std::string(row->name))});
            }
        }
        app_.require_subcommand(1);
        for (const Command* row : commandTable()) {
            if (!row->isToolOption()) {
                addCommand(*row);
            }
        }
    }

    Invocation parse(const std::vector<std::string>& arguments) {
        std::vector<const char*> pointers;
        pointers.reserve(arguments.size());
        for (const std::string& argument : arguments) {
            pointers.push_back(argument.c_str());
        }
        try {
            app_.parse(static_cast<int>(pointers.size()), pointers.data());
        } catch (const CLI::CallForHelp&) {
            // COMMAND --help is help COMMAND.
            Given given(helpCommand);
            const std::vector<CLI::App*> chosen = app_.get_subcommands();
            if (!chosen.empty()) {
                given.add("COMMAND", {chosen.front()->get_name()});
            }
            return {&helpCommand, std::move(given)};
        } catch (const CLI::ParseError& error) {
            // An option of the whole tool stands alone: no command is
            // missing then.
            if (const Command* option = toolOptionGiven()) {
                return {option, Given(*option)};
            }
            throw mistake(error, arguments);
        }
        if (const Command* option = toolOptionGiven()) {
            return {option, Given(*option)};
        }
        return invocation();
    }

private:
    // Where CLI11 puts what it reads for one row.
    struct Slot {
        const Command* command;
        const Option* row;
        CLI::Option* option;
        bool flag = false;
        Given::Value value;
    };

    void addCommand(const Command& command) {
        CLI::App* app = app_.add_subcommand(std::string(command.name));
        commands_.push_back({&command, app});
        // With several forms no row is required as such: one form is.
        const bool oneForm = formsOf(command).size() == 1;
        CLI::Option* needed = nullptr;
        for (const Option& row : command.options) {
            if (row.kind == Kind::literal) {
                continue;
            }
            Slot& slot = slots_.emplace_back(Slot{&command, &row, nullptr, false, {}});
            const std::string name(row.name);
            switch (row.kind) {
            case Kind::flag:
                slot.option = app->add_flag(name, slot.flag);
                break;
            case Kind::text:
                slot.option = app->add_option(name, slot.value.text);
                break;
            case Kind::seconds:
                slot.option = app->add_option(name, slot.value.seconds)
                                  ->check(valueOf(row, [](const std::string& text) {
                                      return secondsOf(text).has_value();
                                  }));
                break;
            case Kind::count:
                slot.option = app->add_option(name, slot.value.count)
                                  ->check(valueOf(row, [](const std::string& text) {
                                      return wholeNumberOf(text, 1, maxCount).has_value();
                                  }));
                break;
            case Kind::literal:
                break;
            }
            if (row.shown == Shown::within) {
                slot.option->needs(needed);
            } else {
                needed = slot.option;
            }
            if (row.shown == Shown::required && oneForm) {
                slot.option->required();
            }
        }
    }

    const Command* toolOptionGiven() const {
        for (const auto& [row, option] : toolOptions_) {
            if (option->count() != 0) {
                return row;
            }
        }
        return nullptr;
    }

    // The command that was parsed, with what its rows read.
    Invocation invocation() const {
        CLI::App* const chosen = app_.get_subcommands().front();
        const auto parsed =
            std::find_if(commands_.begin(), commands_.end(),
                         [chosen](const auto& command) { return command.second == chosen; });
        const Command& command = *parsed->first;
        Given given(command);
        for (const Slot& slot : slots_) {
            if (slot.command == &command && slot.option->count() != 0 &&
                (slot.row->kind != Kind::flag || slot.flag)) {
                given.add(slot.row->name, slot.value);
            }
        }
        checkForms(command, given);
        return {&command, std::move(given)};
    }

    // A command of several forms is given exactly one of them.
    static void checkForms(const Command& command, const Given& given) {
        const std::vector<OptionList> forms = formsOf(command);
        if (forms.size() < 2) {
            return;
        }
        std::vector<std::string> all;
        std::vector<std::string> present;
        for (const OptionList& form : forms) {
            all.push_back(synopsis(form));
            if (std::any_of(form.begin(), form.end(), [&](const Option& row) {
                    return row.kind != Kind::literal && given.has(row.name);
                })) {
                present.push_back(all.back());
            }
        }
        if (present.size() != 1) {
            throw UsageError("kadrel-cli " + std::string(command.name) + ": " +
                                 (present.empty()
                                      ? joined(all, " or ") + " is required"
                                      : joined(present, " and ") + " given; one of them"),
                             std::string(command.name));
        }
    }

    // What was wrong, in the client's words where CLI11's would mislead: it
    // says only that a command is required when the command is unknown, and
    // lists every extra argument where the first is the one to mend.
    UsageError mistake(const CLI::ParseError& error,
                       const std::vector<std::string>& arguments) const {
        const std::vector<CLI::App*> chosen = app_.get_subcommands();
        const std::vector<std::string> toolExtras = app_.remaining(false);
        if (chosen.empty() || !toolExtras.empty()) {
            if (arguments.size() < 2) {
                return UsageError("kadrel-cli: no command given");
            }
            const std::string& first = toolExtras.empty() ? arguments[1] : toolExtras.front();
            return UsageError("kadrel-cli: " + (isOption(first)
                                                    ? "unknown option " + shownArgument(first)
                                                    : unknownCommand(first)));
        }
        const CLI::App& app = *chosen.front();
        const std::string prefix = "kadrel-cli " + app.get_name() + ": ";
        const std::vector<std::string> extras = app.remaining(false);
        if (!extras.empty()) {
            return UsageError(
                prefix + (isOption(extras.front()) ? "unknown option " : "extra argument ") +
                    shownArgument(extras.front()),
                app.get_name());
        }
        if (const Option* row = missingValue(error, app)) {
            return UsageError(prefix + std::string(row->name) + ": expected " + expected(*row) +
                                  ", and none was given",
                              app.get_name());
        }
        return UsageError(prefix + error.what(), app.get_name());
    }

    // The row of an option given without its value: CLI11 says
    // "--watch: 1 required FLOAT:SECONDS missing" in its own words.
    const Option* missingValue(const CLI::ParseError& error, const CLI::App& app) const {
        const std::string what = error.what();
        const std::size_t end = what.find(':');
        if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) == nullptr ||
            end == std::string::npos || what.find(" required ") == std::string::npos) {
            return nullptr;
        }
        for (const Slot& slot : slots_) {
            if (slot.command->name == app.get_name() && slot.row->name == what.substr(0, end) &&
                slot.row->kind != Kind::flag) {
                return slot.row;
            }
        }
        return nullptr;
    }

    CLI::App app_{"kadrel-cli", "kadrel-cli"};
    std::vector<std::pair<const Command*, CLI::Option*>> toolOptions_;
    std::vector<std::pair<const Command*, CLI::App*>> commands_;
    // A deque, so that what CLI11 writes to stays where it is.
    std::deque<Slot> slots_;
};

} // namespace

Invocation parseCommandLine(int argc, const wchar_t* const* argv) {
    return Parser().parse(wtf8Arguments(argc, argv));
}

} // namespace kadrel::tools
