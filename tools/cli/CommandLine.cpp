#include "tools/cli/CommandLine.h"

#include "tools/cli/Usage.h"
#include "tools/common/Numbers.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

constexpr std::uint32_t maxCount = 1'000'000'000;

// An argument as the user typed it, for a message: CLI11 works in bytes, and
// the arguments reach it without loss (wtf8()), lone surrogates included.
std::string shownArgument(const std::string& argument) {
    return inQuotes(fromWtf8(argument));
}

// NOLINTNEXTLINE(cert-err58-cpp): only an empty heap at start-up throws, and then nothing could run
const CLI::Validator secondsValue(
    [](std::string& text) -> std::string {
        if (secondsOf(text)) {
            return {};
        }
        return "expected SECONDS, a number above 0 and at most " + std::to_string(maxSeconds) +
               " such as 2 or 0.5, not " + shownArgument(text);
    },
    "SECONDS");

// NOLINTNEXTLINE(cert-err58-cpp): only an empty heap at start-up throws, and then nothing could run
const CLI::Validator countValue(
    [](std::string& text) -> std::string {
        if (wholeNumberOf(text, 1, maxCount)) {
            return {};
        }
        return "expected N, a whole number from 1 to " + std::to_string(maxCount) + ", not " +
               shownArgument(text);
    },
    "N");

bool isOption(const std::string& argument) noexcept {
    return argument.rfind('-', 0) == 0;
}

// The command line as CLI11 reads it, and where it puts what it reads:
// every text in the bytes of wtf8(), made wide again once parsed.
class Parser {
public:
    Parser() {
        app_.set_help_flag("-h,--help");
        app_.add_flag("--version");
        app_.require_subcommand(1);

        status_ = app_.add_subcommand("status");
        status_->add_flag("--json", json_);
        watch_ = status_->add_option("--watch", watchSeconds_)->check(secondsValue);
        count_ = status_->add_option("--count", queries_)->check(countValue)->needs(watch_);
        status_->add_option("PRINTER", printer_)->required();

        upload_ = app_.add_subcommand("upload");
        timeout_ = upload_->add_option("--timeout", timeoutSeconds_)->check(secondsValue);
        upload_->add_option("PORT", port_)->required();
        upload_->add_option("FILE", file_)->required();
        upload_->add_option("PARAMETER", parameter_)->required();

        diagnose_ = app_.add_subcommand("diagnose");
        diagnosedPrinter_ = diagnose_->add_option("PRINTER", printer_);
        diagnosedPort_ = diagnose_->add_option("--port", port_);

        printers_ = app_.add_subcommand("printers");
        printers_->add_flag("--json", json_);

        addPrinter_ = app_.add_subcommand("add-printer");
        driver_ = addPrinter_->add_option("--driver", driverName_);
        addPrinter_->add_option("NAME", name_)->required();
        addPrinter_->add_option("PORT", port_)->required();

        help_ = app_.add_subcommand("help");
        help_->add_option("COMMAND", helpTopic_);
    }

    Command parse(const std::vector<std::string>& arguments) {
        std::vector<const char*> pointers;
        pointers.reserve(arguments.size());
        for (const std::string& argument : arguments) {
            pointers.push_back(argument.c_str());
        }
        try {
            app_.parse(static_cast<int>(pointers.size()), pointers.data());
        } catch (const CLI::CallForHelp&) {
            const std::vector<CLI::App*> chosen = app_.get_subcommands();
            return HelpRequest{chosen.empty() ? std::string() : chosen.front()->get_name()};
        } catch (const CLI::ParseError& error) {
            // --version is a flag of the whole tool: no command is missing then.
            if (app_.count("--version") != 0) {
                return VersionRequest{};
            }
            throw UsageError(mistake(error, arguments));
        }
        if (app_.count("--version") != 0) {
            return VersionRequest{};
        }
        return command();
    }

private:
    Command command() const {
        if (status_->parsed()) {
            StatusArguments parsed;
            parsed.printer = fromWtf8(printer_);
            parsed.json = json_;
            if (watch_->count() != 0) {
                parsed.watchSeconds = watchSeconds_;
            }
            if (count_->count() != 0) {
                parsed.count = queries_;
            }
            return parsed;
        }
        if (upload_->parsed()) {
            UploadArguments parsed{fromWtf8(port_), fromWtf8(file_), fromWtf8(parameter_), {}};
            if (timeout_->count() != 0) {
                parsed.timeoutSeconds = timeoutSeconds_;
            }
            return parsed;
        }
        if (diagnose_->parsed()) {
            return diagnosed();
        }
        if (printers_->parsed()) {
            return PrintersArguments{json_};
        }
        if (addPrinter_->parsed()) {
            AddPrinterArguments parsed{fromWtf8(name_), fromWtf8(port_), {}};
            if (driver_->count() != 0) {
                parsed.driver = fromWtf8(driverName_);
            }
            return parsed;
        }
        return help();
    }

    DiagnoseArguments diagnosed() const {
        const bool printerGiven = diagnosedPrinter_->count() != 0;
        if (printerGiven == (diagnosedPort_->count() != 0)) {
            throw UsageError(printerGiven
                                 ? "kadrel-cli diagnose: PRINTER and --port PORT given; one of them"
                                 : "kadrel-cli diagnose: PRINTER or --port PORT is required");
        }
        if (printerGiven) {
            return {fromWtf8(printer_), std::nullopt};
        }
        return {std::nullopt, fromWtf8(port_)};
    }

    // The only command left is help, of the whole tool or of one command.
    HelpRequest help() const {
        if (helpTopic_.empty()) {
            return {};
        }
        for (const std::string_view command : commandNames()) {
            if (command == helpTopic_) {
                return {helpTopic_};
            }
        }
        throw UsageError("kadrel-cli help: " + unknownCommand(helpTopic_));
    }

    // "unknown command "stat": did you mean "status"?", or the commands there
    // are when none is near.
    static std::string unknownCommand(const std::string& typed) {
        std::string text = "unknown command " + shownArgument(typed);
        const std::string_view nearest = nearestCommand(typed);
        if (!nearest.empty()) {
            return text + ": did you mean \"" + std::string(nearest) + "\"?";
        }
        const std::vector<std::string_view>& commands = commandNames();
        text += "; the commands are ";
        for (std::size_t i = 0; i < commands.size(); ++i) {
            text += (i == 0                     ? ""
                     : i + 1 == commands.size() ? " and "
                                                : ", ") +
                    std::string(commands[i]);
        }
        return text;
    }

    // What was wrong, in the client's words where CLI11's would mislead: it
    // says only that a command is required when the command is unknown, and
    // lists every extra argument where the first is the one to mend.
    std::string mistake(const CLI::ParseError& error,
                        const std::vector<std::string>& arguments) const {
        const std::vector<CLI::App*> chosen = app_.get_subcommands();
        const std::vector<std::string> toolExtras = app_.remaining(false);
        if (chosen.empty() || !toolExtras.empty()) {
            if (arguments.size() < 2) {
                return "kadrel-cli: no command given";
            }
            const std::string& first = toolExtras.empty() ? arguments[1] : toolExtras.front();
            return "kadrel-cli: " + (isOption(first) ? "unknown option " + shownArgument(first)
                                                     : unknownCommand(first));
        }
        const CLI::App& command = *chosen.front();
        const std::string prefix = "kadrel-cli " + command.get_name() + ": ";
        const std::vector<std::string> extras = command.remaining(false);
        if (!extras.empty()) {
            return prefix + (isOption(extras.front()) ? "unknown option " : "extra argument ") +
                   shownArgument(extras.front());
        }
        return prefix + error.what();
    }

    CLI::App app_{"kadrel-cli", "kadrel-cli"};
    CLI::App* status_;
    CLI::App* upload_;
    CLI::App* diagnose_;
    CLI::App* printers_;
    CLI::App* addPrinter_;
    CLI::App* help_;
    CLI::Option* watch_;
    CLI::Option* count_;
    CLI::Option* timeout_;
    CLI::Option* diagnosedPrinter_;
    CLI::Option* diagnosedPort_;
    CLI::Option* driver_;
    std::string printer_, port_, file_, parameter_, name_, driverName_, helpTopic_;
    double watchSeconds_ = 0;
    double timeoutSeconds_ = 0;
    std::uint32_t queries_ = 0;
    bool json_ = false;
};

} // namespace

Command parseCommandLine(int argc, const wchar_t* const* argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(wtf8(argv[i]));
    }
    return Parser().parse(arguments);
}

} // namespace kadrel::tools
