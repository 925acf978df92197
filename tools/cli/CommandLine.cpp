#include "tools/cli/CommandLine.h"

#include "tools/common/Utf8.h"

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kadrel::tools {

const char usage[] =
    R"(kadrel-cli: calls kadrel.dll from the command line, as any application would,
and says what it answered.

usage:
  kadrel-cli status [--json] [--watch SECONDS [--count N]] PRINTER
      reads the status of a spooler printer (GetVornPrinterStatusW)
      --json             prints one JSON object: printer, result, lastError,
                         meaning and, when the result is 1, the record
      --watch SECONDS    queries every SECONDS (0.5 will do) and prints a line
                         with a time stamp when the outcome or the record
                         changes, until stopped; the exit code is that of
                         the last query
      --count N          with --watch: stops after N queries
  kadrel-cli upload [--timeout SECONDS] PORT FILE PARAMETER
      asks the service on PORT to upload FILE (SetUploadFileW); the call
      waits without a time limit until a service admits it
      --timeout SECONDS  gives up when there is no outcome within SECONDS
  kadrel-cli diagnose PRINTER
      walks the status query's steps and says which one fails and what to
      do: 1 the spooler knows the printer, 2 it opens with full access,
      3 its port, 4 the port's status pipe, 5 its upload pipe and upload
      semaphore, 6 one real status query
  kadrel-cli diagnose --port PORT
      steps 4 and 5 for a port alone
  kadrel-cli add-printer NAME PORT
      registers a printer on PORT; idempotent. Under Wine only: it
      installs and uses Wine's PostScript driver (wineps.drv)
  kadrel-cli help | --help | -h
  kadrel-cli --version
      this client's version and that of the kadrel.dll it loaded

exit codes:
  0  success: the call succeeded, or every diagnose step passed
  1  the call failed, or a diagnose step failed
  2  wrong command line
  3  timed out: no outcome within --timeout
)";

namespace {

constexpr int maxSeconds = 24 * 60 * 60;
constexpr std::uint32_t maxCount = 1'000'000'000;

// Plain decimal digits with at most one point: what a newcomer types, and
// nothing that strtod would read otherwise (hex, exponents, "inf").
bool isDecimal(const std::string& text, bool fractionAllowed) noexcept {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && fractionAllowed && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

// NOLINTNEXTLINE(cert-err58-cpp): only an empty heap at start-up throws, and then nothing could run
const CLI::Validator secondsValue(
    [](std::string& text) -> std::string {
        if (isDecimal(text, true)) {
            const double value = std::strtod(text.c_str(), nullptr);
            if (value > 0 && value <= maxSeconds) {
                return {};
            }
        }
        return "expected SECONDS, a number above 0 and at most " + std::to_string(maxSeconds) +
               " such as 2 or 0.5, not \"" + text + "\"";
    },
    "SECONDS");

// NOLINTNEXTLINE(cert-err58-cpp): only an empty heap at start-up throws, and then nothing could run
const CLI::Validator countValue(
    [](std::string& text) -> std::string {
        // strtoull saturates, so a number too long for it fails the range too.
        if (isDecimal(text, false)) {
            const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
            if (value >= 1 && value <= maxCount) {
                return {};
            }
        }
        return "expected N, a whole number from 1 to " + std::to_string(maxCount) + ", not \"" +
               text + "\"";
    },
    "N");

// What CLI11 fills in, in UTF-8 as it works; made wide once parsed.
struct Texts {
    std::string printer, port, file, parameter, name;
};

bool isOption(const std::string& argument) noexcept {
    return argument.rfind('-', 0) == 0;
}

// What was wrong, in the client's words where CLI11's would mislead: it
// says only that a command is required when the command is unknown, and
// lists every extra argument where the first is the one to mend.
std::string mistake(const CLI::App& app, const CLI::ParseError& error,
                    const std::vector<std::string>& arguments) {
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    const std::vector<std::string> toolExtras = app.remaining(false);
    if (chosen.empty() || !toolExtras.empty()) {
        if (arguments.size() < 2) {
            return "kadrel-cli: no command given";
        }
        const std::string& first = toolExtras.empty() ? arguments[1] : toolExtras.front();
        return "kadrel-cli: unknown " + std::string(isOption(first) ? "option" : "command") +
               " \"" + first + "\"";
    }
    const CLI::App& command = *chosen.front();
    const std::string prefix = "kadrel-cli " + command.get_name() + ": ";
    const std::vector<std::string> extras = command.remaining(false);
    if (!extras.empty()) {
        return prefix + (isOption(extras.front()) ? "unknown option \"" : "extra argument \"") +
               extras.front() + "\"";
    }
    return prefix + error.what();
}

} // namespace

Command parseCommandLine(int argc, const wchar_t* const* argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(utf8(argv[i]));
    }
    std::vector<const char*> pointers;
    pointers.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        pointers.push_back(argument.c_str());
    }

    CLI::App app("kadrel-cli", "kadrel-cli");
    app.set_help_flag("-h,--help");
    app.add_flag("--version");
    app.require_subcommand(1);

    Texts texts;
    double watchSeconds = 0;
    double timeoutSeconds = 0;
    std::uint32_t queries = 0;
    bool json = false;

    CLI::App* const status = app.add_subcommand("status");
    status->add_flag("--json", json);
    CLI::Option* const watch = status->add_option("--watch", watchSeconds)->check(secondsValue);
    CLI::Option* const countOption =
        status->add_option("--count", queries)->check(countValue)->needs(watch);
    status->add_option("PRINTER", texts.printer)->required();

    CLI::App* const upload = app.add_subcommand("upload");
    CLI::Option* const timeout =
        upload->add_option("--timeout", timeoutSeconds)->check(secondsValue);
    upload->add_option("PORT", texts.port)->required();
    upload->add_option("FILE", texts.file)->required();
    upload->add_option("PARAMETER", texts.parameter)->required();

    CLI::App* const diagnose = app.add_subcommand("diagnose");
    CLI::Option* const diagnosedPrinter = diagnose->add_option("PRINTER", texts.printer);
    CLI::Option* const diagnosedPort = diagnose->add_option("--port", texts.port);

    CLI::App* const addPrinter = app.add_subcommand("add-printer");
    addPrinter->add_option("NAME", texts.name)->required();
    addPrinter->add_option("PORT", texts.port)->required();

    app.add_subcommand("help");

    try {
        app.parse(static_cast<int>(pointers.size()), pointers.data());
    } catch (const CLI::CallForHelp&) {
        return HelpRequest{};
    } catch (const CLI::ParseError& error) {
        // --version is a flag of the whole tool: no command is missing then.
        if (app.count("--version") != 0) {
            return VersionRequest{};
        }
        throw UsageError(mistake(app, error, arguments));
    }
    if (app.count("--version") != 0) {
        return VersionRequest{};
    }

    if (status->parsed()) {
        StatusArguments parsed;
        parsed.printer = wide(texts.printer);
        parsed.json = json;
        if (watch->count() != 0) {
            parsed.watchSeconds = watchSeconds;
        }
        if (countOption->count() != 0) {
            parsed.count = queries;
        }
        return parsed;
    }
    if (upload->parsed()) {
        UploadArguments parsed{wide(texts.port), wide(texts.file), wide(texts.parameter), {}};
        if (timeout->count() != 0) {
            parsed.timeoutSeconds = timeoutSeconds;
        }
        return parsed;
    }
    if (diagnose->parsed()) {
        const bool printerGiven = diagnosedPrinter->count() != 0;
        if (printerGiven == (diagnosedPort->count() != 0)) {
            throw UsageError(printerGiven
                                 ? "kadrel-cli diagnose: PRINTER and --port PORT given; one of them"
                                 : "kadrel-cli diagnose: PRINTER or --port PORT is required");
        }
        if (printerGiven) {
            return DiagnoseArguments{wide(texts.printer), std::nullopt};
        }
        return DiagnoseArguments{std::nullopt, wide(texts.port)};
    }
    if (addPrinter->parsed()) {
        return AddPrinterArguments{wide(texts.name), wide(texts.port)};
    }
    // One command was required, and the only one left is help.
    return HelpRequest{};
}

} // namespace kadrel::tools
