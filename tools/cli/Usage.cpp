#include "tools/cli/Usage.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace kadrel::tools {
namespace {

struct Section {
    std::string_view command;
    std::string_view text;
};

const char heading[] =
    R"(kadrel-cli: calls kadrel.dll from the command line, as any application would,
and says what it answered.

usage:
)";

const Section sections[] = {
    {"status", R"(  kadrel-cli status [--json] [--watch SECONDS [--count N]] PRINTER
      reads the status of a spooler printer (GetVornPrinterStatusW)
      --json             prints one JSON object: printer, result, lastError,
                         meaning and, when the result is 1, the record
      --watch SECONDS    queries every SECONDS (0.5 will do) and prints a line
                         with a time stamp when the outcome or the record
                         changes, until stopped; the exit code is that of
                         the last query
      --count N          with --watch: stops after N queries
)"},
    {"upload", R"(  kadrel-cli upload [--timeout SECONDS] PORT FILE PARAMETER
      asks the service on PORT to upload FILE (SetUploadFileW); the call
      waits without a time limit until a service admits it
      --timeout SECONDS  gives up when there is no outcome within SECONDS
)"},
    {"diagnose", R"(  kadrel-cli diagnose PRINTER
      walks the status query's steps and says which one fails and what to
      do: 1 the spooler knows the printer, 2 it opens with full access,
      3 its port, 4 the port's status pipe, 5 its upload pipe and upload
      semaphore, 6 one real status query
  kadrel-cli diagnose --port PORT
      steps 4 and 5 for a port alone
)"},
    {"printers", R"(  kadrel-cli printers [--json]
      lists every printer the spooler knows with its port, and whether a
      service serves that port (its pipes and semaphore are looked for,
      never used)
      --json             prints one JSON array: for each printer its name,
                         port, statusPipe, uploadPipe and uploadSemaphore
)"},
    {"add-printer", R"(  kadrel-cli add-printer [--driver NAME] NAME PORT
      registers a printer on PORT; idempotent. A PORT that the spooler
      does not list is added first, as a local port. Its driver is the
      first installed of "Microsoft Print To PDF", "Microsoft XPS Document
      Writer v4", "Microsoft Software Printer Driver", "Generic / Text
      Only" and Wine's PostScript driver (installed under Wine). It needs
      administrator rights: on Windows, an elevated prompt
      --driver NAME      registers it with this installed driver instead
)"},
    {"help", R"(  kadrel-cli help [COMMAND] | COMMAND --help | --help | -h
      this page, or one command's part of it
  kadrel-cli --version
      this client's version and that of the kadrel.dll it loaded
)"},
};

const char exitCodes[] = R"(
exit codes:
  0  success: the call succeeded, or every diagnose step passed
  1  the call failed, or a diagnose step failed
  2  wrong command line
  3  timed out: no outcome within --timeout
  130  interrupted: Ctrl-C or Ctrl-Break, where the console passes it on
)";

// The edits that turn one text into the other, a swap of two neighbours
// counting as one.
std::size_t distance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    std::iota(d[0].begin(), d[0].end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

} // namespace

const std::vector<std::string_view>& commandNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> all;
        for (const Section& section : sections) {
            all.push_back(section.command);
        }
        return all;
    }();
    return names;
}

std::string usage() {
    std::string text = heading;
    for (const Section& section : sections) {
        text += section.text;
    }
    return text + exitCodes;
}

std::string commandUsage(std::string_view command) {
    for (const Section& section : sections) {
        if (section.command == command) {
            return "usage:\n" + std::string(section.text) + exitCodes;
        }
    }
    return usage();
}

std::string_view nearestCommand(std::string_view typed) {
    constexpr std::size_t furthest = 2;
    std::string_view nearest;
    std::size_t best = furthest + 1;
    for (const std::string_view command : commandNames()) {
        const std::size_t edits = distance(typed, command);
        // A text of a letter or two is near every short name.
        if (edits < best && edits < typed.size()) {
            nearest = command;
            best = edits;
        }
    }
    return nearest;
}

} // namespace kadrel::tools
