#include "tools/service/ServiceOptions.h"

#include "protocol/ServiceProtocol.h"
#include "tools/common/HelpLayout.h"
#include "tools/common/Numbers.h"
#include "tools/common/Quoted.h"
#include "tools/common/SameName.h"
#include "tools/common/Utf8.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace kadrel::tools {
namespace {

namespace protocol = com::VornDelvarine::protocol;

constexpr double defaultAdmitTimeoutSeconds = 30;
constexpr std::uint64_t maxInstances = 64;
constexpr std::wstring_view defaultStatusReply = L"fields:value0=1";

class Parser;

// One option of the service's command line: where its help lists it, how it
// is spelt, and what the parser does with it. The parser reads the command
// line from these rows and usage() lays the help out from them.
struct OptionRow {
    enum class Group {
        port,       // --port, which each port's options follow
        form,       // another way of calling the service, on a usage line of its own
        global,     // an option of the whole service
        portOption, // an option of the --port before it
    };
    Group group;
    std::string_view name;
    std::string_view shortName; // "-h"; empty for every other
    std::string_view valueName; // "NAME"; empty for an option that takes no value
    // Its lines in the help, broken where the help breaks them.
    std::string help;
    // Takes the value that followed it (none for an option without one, or
    // when no value could be read: then it refuses once it has checked
    // what comes first).
    void (Parser::*take)(const OptionRow& row, const std::optional<std::string>& value);
};

const std::vector<OptionRow>& optionRows();

// Since this never returns, callers may use a checked value right after it without an else.
[[noreturn]] void refuse(const std::string& message) {
    throw UsageError(message);
}

DWORD instancesOf(std::string_view option, std::wstring_view text) {
    const std::optional<std::uint64_t> value = wholeNumberOf(utf8(text), 1, maxInstances);
    if (!value) {
        refuse(std::string(option) + ": " + inQuotes(text) + " is not a whole number from 1 to " +
               std::to_string(maxInstances));
    }
    return static_cast<DWORD>(*value);
}

double secondsIn(std::string_view option, std::wstring_view text) {
    const std::optional<double> value = secondsOf(utf8(text));
    if (!value) {
        refuse(std::string(option) + ": " + inQuotes(text) + " is not SECONDS, a number above 0 " +
               "and at most " + std::to_string(maxSeconds) + " such as 2 or 0.5");
    }
    return *value;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the option's name, then its text
Bytes parseReply(std::string_view option, std::wstring_view description,
                 Bytes (*parse)(std::wstring_view)) {
    try {
        return parse(description);
    } catch (const std::invalid_argument& wrong) {
        refuse(std::string(option) + ": " + wrong.what());
    }
}

// Reads the command line with CLI11, set up from the option table, into a
// Command. The arguments reach CLI11 as the bytes of wtf8(), without loss.
//
// The service's options apply in order (a port's options to the --port
// before them) and its first mistake is the one it names, as it always has:
// every option is taken as CLI11 reads it (trigger_on_parse), and each first
// refuses what came before it that CLI11 only collects (an unknown option,
// an argument that is none). CLI11 reads the arguments one by one from the
// back of the vector it is given, so what is left of that vector tells
// which argument an option was read from: "--port=" and "-hx", which CLI11
// would read as "--port" and the next argument and as "-h" and "-x", are
// refused as the service always has.
class Parser {
public:
    explicit Parser(std::vector<std::string> arguments) : arguments_(std::move(arguments)) {
        app_.set_help_flag();
        app_.allow_extras();
        for (const OptionRow& row : optionRows()) {
            const std::string names =
                row.shortName.empty() ? std::string(row.name)
                                      : std::string(row.shortName) + "," + std::string(row.name);
            CLI::Option* option = nullptr;
            if (row.valueName.empty()) {
                option = app_.add_flag_callback(names, [this, &row] { take(row, std::nullopt); });
                // Any value after "=" reaches the parser as a mistake.
                option->disable_flag_override();
            } else {
                option = app_.add_option_function<std::string>(
                    names, [this, &row](const std::string& value) { take(row, value); });
            }
            option->trigger_on_parse();
        }
    }

    Command parse() {
        command_.kind = Command::Kind::serve;
        // Reversed, as CLI11 reads it; the program's name is not read.
        const auto programName =
            static_cast<std::ptrdiff_t>(std::min<std::size_t>(1, arguments_.size()));
        unread_.assign(arguments_.rbegin(), arguments_.rend() - programName);
        try {
            app_.parse(unread_);
        } catch (const CLI::CallForHelp&) {
            return command_;
        } catch (const CLI::CallForVersion&) {
            return command_;
        } catch (const CLI::ParseError& error) {
            // An option without its value at the end, or a flag with one.
            refuseWhatCameBefore();
            const std::string& argument = lastRead();
            const std::string_view name = std::string_view(argument).substr(0, argument.find('='));
            for (const OptionRow& row : optionRows()) {
                if (row.name == name || (!row.shortName.empty() && row.shortName == name)) {
                    refuseValueOf(row);
                    (this->*row.take)(row, std::nullopt);
                }
            }
            refuse(error.what());
        }
        if (!app_.remaining(false).empty()) {
            refuseWhatCameBefore();
        }
        if (command_.kind == Command::Kind::serve) {
            finishPorts();
        }
        return command_;
    }

    // --port and what belongs to the port before it.
    void takePort(const OptionRow& row, const std::optional<std::string>& value) {
        addPort(valueOf(row, value));
    }

    void takeUploadReply(const OptionRow& row, const std::optional<std::string>& value) {
        PortOptions& current = port(row);
        current.uploadReplies.push_back(
            parseReply(row.name, valueOf(row, value), parseUploadReply));
    }

    void takeStatusReply(const OptionRow& row, const std::optional<std::string>& value) {
        PortOptions& current = port(row);
        current.statusReplies.push_back(
            parseReply(row.name, valueOf(row, value), parseStatusReply));
    }

    void takeAdmitEvent(const OptionRow& row, const std::optional<std::string>& value) {
        PortOptions& current = port(row);
        oncePerPort(row, current, !current.admitEvent.empty());
        current.admitEvent = valueOf(row, value);
    }

    void takeAdmitTimeout(const OptionRow& row, const std::optional<std::string>& value) {
        PortOptions& current = port(row);
        oncePerPort(row, current, current.admitTimeoutMs.has_value());
        current.admitTimeoutMs = millisecondsOf(secondsIn(row.name, valueOf(row, value)));
    }

    void takeSignal(const OptionRow& row, const std::optional<std::string>& value) {
        command_.eventToSignal = valueOf(row, value);
        if (!command_.options.ports.empty() || !globalsGiven_.empty()) {
            refuseSignal();
        }
        command_.kind = Command::Kind::signal;
    }

    void takeStopEvent(const OptionRow& row, const std::optional<std::string>& value) {
        once(row);
        command_.options.stopEvent = valueOf(row, value);
    }

    void takeLifetime(const OptionRow& row, const std::optional<std::string>& value) {
        once(row);
        command_.options.lifetimeSeconds = secondsIn(row.name, valueOf(row, value));
    }

    void takeInstances(const OptionRow& row, const std::optional<std::string>& value) {
        once(row);
        command_.options.instances = instancesOf(row.name, valueOf(row, value));
    }

    // --help and --version answer at once, whatever follows them.
    void takeHelp(const OptionRow&, const std::optional<std::string>&) {
        command_.kind = Command::Kind::help;
        throw CLI::CallForHelp();
    }

    void takeVersion(const OptionRow&, const std::optional<std::string>&) {
        command_.kind = Command::Kind::version;
        throw CLI::CallForVersion();
    }

private:
    // What every option does first: refuse what came before it, and what
    // CLI11 read otherwise than the service does.
    void take(const OptionRow& row, std::optional<std::string> value) {
        refuseWhatCameBefore();
        const std::string& argument = lastRead();
        if (row.valueName.empty()) {
            if (argument != row.name && argument != row.shortName) {
                refuseValueOf(row);
            }
        } else if (argument != std::string(row.name) + "=" + *value &&
                   readBefore(1) == std::string(row.name) + "=") {
            // Nothing after "=": CLI11 took the next argument instead.
            value.reset();
        }
        (this->*row.take)(row, value);
    }

    // The argument that CLI11 read last, and the one `back` before it.
    const std::string& lastRead() const { return readBefore(0); }
    const std::string& readBefore(std::size_t back) const {
        const std::size_t read = arguments_.size() - unread_.size();
        return arguments_[read - 1 - std::min(back, read - 1)];
    }

    // Anything after --signal's event is a mistake, and so is an argument
    // that no option took, where it stands.
    void refuseWhatCameBefore() const {
        if (command_.kind == Command::Kind::signal) {
            refuseSignal();
        }
        const std::vector<std::string> extras = app_.remaining(false);
        if (extras.empty()) {
            return;
        }
        const std::wstring extra = fromWtf8(extras.front());
        if (extra.substr(0, 2) == L"--") {
            refuse("unknown option " + inQuotes(extra.substr(0, extra.find(L'='))));
        }
        refuse(extra.substr(0, 1) == L"-" ? "unknown option " + inQuotes(extra)
                                          : "unexpected argument " + inQuotes(extra));
    }

    [[noreturn]] static void refuseSignal() {
        refuse("--signal takes an event name and no other option");
    }

    // A flag that was given a value, or spelt with more after it ("-hx").
    void refuseValueOf(const OptionRow& row) const {
        if (!row.valueName.empty()) {
            return;
        }
        const std::string& argument = lastRead();
        if (argument.rfind(std::string(row.name) + "=", 0) == 0) {
            refuse(std::string(row.name) + " takes no value");
        }
        refuse("unknown option " + inQuotes(fromWtf8(argument)));
    }

    // An option's value, which must be there, must not be empty and must
    // not be an option itself.
    static std::wstring valueOf(const OptionRow& row, const std::optional<std::string>& value) {
        if (!value || value->empty() || value->rfind("--", 0) == 0) {
            refuse(std::string(row.name) + " needs a value");
        }
        return fromWtf8(*value);
    }

    // Opens a new port for the port options that follow to fill in. LPT1 and lpt1 would lead to
    // the same pipe names, so the second is refused, and the message shows the first spelling when
    // the two differ.
    void addPort(std::wstring name) {
        std::vector<PortOptions>& ports = command_.options.ports;
        const auto same = std::find_if(ports.begin(), ports.end(), [&](const PortOptions& other) {
            return sameIgnoringCase(other.name, name);
        });
        if (same != ports.end()) {
            refuse("--port " + inQuotes(name) + " is given twice" +
                   (same->name == name
                        ? ""
                        : " (as " + inQuotes(same->name) + ": pipe names do not tell case apart)"));
        }
        // The other members start empty, which finishPorts takes as not given. They are set by
        // position, so their order in PortOptions matters.
        ports.push_back({std::move(name), {}, {}, {}, std::nullopt});
    }

    PortOptions& port(const OptionRow& row) {
        if (command_.options.ports.empty()) {
            refuse(std::string(row.name) +
                   " must follow a --port NAME: it applies to the port before it");
        }
        return command_.options.ports.back();
    }

    static void oncePerPort(const OptionRow& row, const PortOptions& port, bool given) {
        if (given) {
            refuse(std::string(row.name) + " is given twice for port " + inQuotes(port.name));
        }
    }

    void once(const OptionRow& row) {
        if (!globalsGiven_.insert(std::string(row.name)).second) {
            refuse(std::string(row.name) + " is given twice");
        }
    }

    // What every port gets when its options say nothing of it.
    void finishPorts() {
        std::vector<PortOptions>& ports = command_.options.ports;
        if (ports.empty()) {
            refuse("no --port given: name at least one port to serve");
        }
        for (PortOptions& port : ports) {
            if (!port.admitEvent.empty() && port.admitTimeoutMs) {
                refuse("--admit-timeout does not go with --admit-event (port " +
                       inQuotes(port.name) + "): the event decides every admission");
            }
            if (port.admitEvent.empty() && !port.admitTimeoutMs) {
                port.admitTimeoutMs = millisecondsOf(defaultAdmitTimeoutSeconds);
            }
            if (port.uploadReplies.empty()) {
                // The answer that means "done", without its NUL.
                const std::string_view finish = protocol::finishReply;
                port.uploadReplies.push_back(Bytes(finish.begin(), finish.end()));
            }
            if (port.statusReplies.empty()) {
                port.statusReplies.push_back(parseStatusReply(defaultStatusReply));
            }
        }
    }

    // The command line as wtf8() bytes, the program's name first, and what
    // CLI11 has not read yet of it, reversed.
    const std::vector<std::string> arguments_;
    std::vector<std::string> unread_;
    CLI::App app_{"", "kadrel-service"};
    Command command_;
    std::set<std::string> globalsGiven_;
};

const std::vector<OptionRow>& optionRows() {
    using Group = OptionRow::Group;
    // The names and sizes as the library forms them, so that the help
    // cannot drift from what the service serves.
    static const std::vector<OptionRow> rows = {
        {Group::port, "--port", "", "NAME", "", &Parser::takePort},
        {Group::form, "--signal", "", "EVENT",
         "sets a named event (the stop event or an\n"
         "admit event) of a running service, and\n"
         "says so",
         &Parser::takeSignal},
        {Group::form, "--help", "-h", "", "", &Parser::takeHelp},
        {Group::form, "--version", "", "", "", &Parser::takeVersion},
        {Group::global, "--stop-event", "", "EVENT",
         "stop when this named event is signalled\n"
         "after ready (one set already when the\n"
         "service starts was set for an earlier\n"
         "service, and is reset)",
         &Parser::takeStopEvent},
        {Group::global, "--lifetime", "", "SECONDS",
         "stop after this time in any case (0.5 will do;\n"
         "without it, no time limit)",
         &Parser::takeLifetime},
        {Group::global, "--instances", "", "N",
         "pipe instances per pipe, for concurrent callers (default " +
             std::to_string(ServiceOptions{}.instances) + ")",
         &Parser::takeInstances},
        {Group::portOption, "--upload-reply", "", "REPLY",
         "text:TEXT (default text:" + std::string(protocol::finishReply) +
             "), hex:BYTES, or none\n"
             "(an empty message); given more than once, the\n"
             "replies are served in turn, one for each request,\n"
             "starting again after the last",
         &Parser::takeUploadReply},
        {Group::portOption, "--status-reply", "", "REPLY",
         "fields:NAME=VALUE,...  a " + std::to_string(protocol::statusReplySize) +
             "-byte reply; NAME is\n"
             "value0..value16, byte0, byte1, dataLength (numbers,\n"
             "decimal or 0x hex) or data (hex, up to " +
             std::to_string(protocol::dataCapacity) +
             " bytes);\n"
             "dataLength defaults to the length of data, all other\n"
             "bytes are 0 (default " +
             utf8(defaultStatusReply) +
             ")\n"
             "hex:BYTES  any bytes, any length;\n"
             "more than once: in turn, as for --upload-reply",
         &Parser::takeStatusReply},
        {Group::portOption, "--admit-timeout", "", "SECONDS",
         "admit the next upload caller when the one admitted\n"
         "has taken its turn but made no upload request for\n"
         "this long: it is taken to have gone away (default " +
             secondsText(defaultAdmitTimeoutSeconds) +
             ";\n"
             "0.5 will do)",
         &Parser::takeAdmitTimeout},
        {Group::portOption, "--admit-event", "", "EVENT",
         "admit an upload caller only each time this named\n"
         "event is signalled, rather than at start and after\n"
         "each served upload; the event then decides every\n"
         "admission, so --admit-timeout does not go with it",
         &Parser::takeAdmitEvent},
    };
    return rows;
}

// How an option stands in the help: "--port NAME", "--help | -h".
std::string label(const OptionRow& row) {
    std::string text(row.name);
    if (!row.shortName.empty()) {
        text += " | " + std::string(row.shortName);
    }
    if (!row.valueName.empty()) {
        text += " " + std::string(row.valueName);
    }
    return text;
}

std::string options(OptionRow::Group group, Columns columns) {
    std::string text;
    for (const OptionRow& row : optionRows()) {
        if (row.group == group) {
            text += twoColumns(columns, label(row), row.help);
        }
    }
    return text;
}

std::string usageLines() {
    std::string text;
    for (const OptionRow& row : optionRows()) {
        if (row.group == OptionRow::Group::port) {
            text += "  kadrel-service [GLOBAL OPTIONS] " + label(row) + " [PORT OPTIONS] [" +
                    label(row) + " ...]\n";
        }
    }
    for (const OptionRow& row : optionRows()) {
        if (row.group == OptionRow::Group::form) {
            text += twoColumns({2, 34}, "kadrel-service " + label(row), row.help);
        }
    }
    return text;
}

std::string aboutPorts() {
    return "For each port it serves\n"
           "  " +
           utf8(protocol::uploadPipePrefix) +
           "NAME  (upload requests)\n"
           "  " +
           utf8(protocol::statusPipePrefix) +
           "NAME  (status requests)\n"
           "and releases the semaphore " +
           utf8(protocol::uploadSemaphorePrefix) + " + the first\n" +
           std::to_string(protocol::semaphorePortLength) +
           " characters of NAME to admit one upload caller at a time. Each pipe is\n"
           "claimed with its first instance: a pipe that another process has already is\n"
           "never shared; the service says so and ends instead. A NAME with a backslash\n"
           "gives a semaphore name that no semaphore can have: the library then calls\n"
           "the upload pipe without one, and the service serves the pipes without one\n"
           "and warns on stderr.\n";
}

// The lines the service prints, and what each means.
std::string reportLines() {
    const std::pair<std::string, std::string> lines[] = {
        {"ready", "all pipes are being served"},
        {R"(upload port="P" file="F" parameter="X")", "an upload request; a text is\n"
                                                      "null for address 0 and refused\n"
                                                      "for one that cannot be read\n"
                                                      "(answered \"refused\")"},
        {R"(upload port="P" refused request-size=N)",
         "not a " + std::to_string(protocol::uploadRequestSize) + "-byte request"},
        {R"(status port="P" request="R")", "a status request's bytes"},
        {"... reply=K", "added to the two request lines\n"
                        "of a port with several replies:\n"
                        "the reply sent, counted from 0"},
        {R"(readmitted port="P")", "the caller admitted last took\n"
                                   "its turn but made no upload\n"
                                   "request within --admit-timeout;\n"
                                   "the next caller is admitted"},
        {R"(failed exchange port="P")", "one caller's texts could not\n"
                                        "be held: it gets no answer"},
        {"stopped: WHY", "the last line: \"stop event\n"
                         "set\", \"interrupted\" or\n"
                         "\"lifetime of N s reached\""},
    };
    std::string text;
    for (const auto& [line, meaning] : lines) {
        text += twoColumns({2, 49}, line, meaning);
    }
    return text;
}

std::string exitCodes() {
    const std::pair<const char*, const char*> codes[] = {
        {"0", "stopped by the stop event, by Ctrl-C or Ctrl-Break, or at the end of\n"
              "--lifetime"},
        {"1", "a pipe, the semaphore or an event could not be made or claimed, or an\n"
              "upload semaphore of the port's name that another program made admits\n"
              "more than one caller at a time (stderr names it, with the error and its\n"
              "meaning; \"ready\" is never printed), or --signal found no such event"},
        {"2", "a mistake on the command line (stderr names the option)"},
    };
    std::string text;
    for (const auto& [code, meaning] : codes) {
        text += twoColumns({2, 5}, code, meaning);
    }
    return text;
}

} // namespace

Command parseCommandLine(int argc, const wchar_t* const* argv) {
    return Parser(wtf8Arguments(argc, argv)).parse();
}

std::string usage() {
    return "kadrel-service: a stand-in for the printer status-monitor service.\n"
           "\n"
           "usage:\n" +
           usageLines() + "\n" + aboutPorts() +
           "\n"
           "The service runs until it is stopped: by its stop event, by Ctrl-C or\n"
           "Ctrl-Break, or at the end of --lifetime.\n"
           "\n"
           "global options\n" +
           options(OptionRow::Group::global, {2, 23}) +
           "\n"
           "port options (each for the --port before it)\n" +
           options(OptionRow::Group::portOption, {2, 25}) +
           "\n"
           "BYTES are pairs of hex digits, e.g. 0a0b00. A value comes as the next\n"
           "argument or after = (--lifetime=60); no value may begin with --.\n"
           "\n"
           "stdout, one line each, texts quoted with \\\" \\\\ \\uXXXX (wide) and \\xXX "
           "(bytes):\n" +
           reportLines() +
           "\n"
           "exit codes\n" +
           exitCodes();
}

} // namespace kadrel::tools
