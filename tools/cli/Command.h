#pragma once

#include "tools/cli/ExitCode.h"
#include "tools/common/Console.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kadrel::tools {

// One option or argument of a command: how the command line gives it, and
// how the command's help shows it. The parser reads the command line from
// these rows and the help is laid out from them, so that neither can leave
// out what the other has.
struct Option {
    enum class Kind {
        flag,    // --json
        text,    // --port PORT, or an argument such as PRINTER: any text
        seconds, // --watch SECONDS: a number above 0 such as 2 or 0.5
        count,   // --count N: a whole number from 1
        literal, // its name stands in the usage line as it is; nothing is read for it
    };
    enum class Shown {
        optional, // in brackets: [--json]
        required, // PRINTER
        // Inside the brackets of the last option before it that is not
        // `within`, which it needs: [--watch SECONDS [--count N]].
        within,
        // Begins another form of the command, on a usage line of its own,
        // with `help` as that form's text; the command line gives exactly
        // one of the command's forms.
        alternative,
    };

    Kind kind;
    Shown shown;
    std::string_view name;      // "--json", "--watch", or an argument's "PRINTER"
    std::string_view valueName; // an option's value in the help, "SECONDS"; empty for the rest
    // Its text in the help, beside its name (an alternative's under its
    // usage line), broken where the help breaks it; empty for none.
    std::string_view help;

    constexpr bool isArgument() const noexcept { return name.substr(0, 1) != "-"; }
};

// Some of a command's rows (options, exit codes), in their order.
template <class Row>
class Rows {
public:
    constexpr Rows() noexcept = default;
    // Not explicit: a command's row names its array of options.
    template <std::size_t size>
    constexpr Rows(const Row (&rows)[size]) noexcept : first_(rows), size_(size) {}
    constexpr Rows(const Row* first, std::size_t size) noexcept : first_(first), size_(size) {}

    constexpr const Row* begin() const noexcept { return first_; }
    constexpr const Row* end() const noexcept { return first_ + size_; }
    constexpr std::size_t size() const noexcept { return size_; }

private:
    const Row* first_ = nullptr;
    std::size_t size_ = 0;
};
using OptionList = Rows<Option>;

class Given;

// A wrong command line; what() says what was wrong, naming the command, the
// argument or the option, e.g. "kadrel-cli status: PRINTER is required", and
// command() the command whose help explains it, when one is known.
class UsageError : public std::runtime_error {
public:
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the message, then the command
    explicit UsageError(const std::string& what, std::string command = {})
        : std::runtime_error(what), command_(std::move(command)) {}

    const std::string& command() const noexcept { return command_; }

private:
    std::string command_;
};

// One way of calling kadrel-cli, as one row of the command table
// (CommandTable.cpp): a command such as "status", or an option of the whole
// tool such as "--version", which stands alone on the command line.
struct Command {
    std::string_view name;
    // Its lines under its first usage line, broken where the help breaks
    // them.
    std::string_view summary;
    OptionList options;
    // Runs it with what the command line gave it. May throw UsageError for a
    // mistake that only the command can tell.
    ExitCode (*run)(const Given& given, Console& console);
    // The exit codes it can end with, which its help lists.
    Rows<ExitCode> exitCodes;

    constexpr bool isToolOption() const noexcept { return name.substr(0, 1) == "-"; }
};

// A command's forms: its options up to its first alternative, then each
// alternative with the options after it up to the next.
std::vector<OptionList> formsOf(const Command& command);

// How a form's options stand in its usage line:
// "[--json] [--watch SECONDS [--count N]] PRINTER".
std::string synopsis(OptionList form);

// How an option stands in the help: "--watch SECONDS", "--json", "PRINTER".
std::string label(const Option& option);

// What the command line gave a command, by the names of its rows. Every text
// comes back exactly as the command line held it, whatever UTF-16 code units
// it holds. Asking for a name that is no row of the command is a fault of
// the command's own code: std::logic_error.
class Given {
public:
    // What the parser read for one row: the text as bytes (wtf8()), and the
    // number of a seconds or count row.
    struct Value {
        std::string text;
        double seconds = 0;
        std::uint32_t count = 0;
    };

    explicit Given(const Command& command) noexcept : command_(&command) {}

    void add(std::string_view name, Value value);

    bool has(std::string_view name) const;
    // A text that is given: an argument the command requires, or one whose
    // presence was checked.
    std::wstring text(std::string_view name) const;
    std::optional<std::wstring> optionalText(std::string_view name) const;
    std::optional<double> seconds(std::string_view name) const;
    std::optional<std::uint32_t> count(std::string_view name) const;

private:
    const Value* find(std::string_view name) const;

    const Command* command_;
    std::vector<std::pair<std::string_view, Value>> values_;
};

} // namespace kadrel::tools
