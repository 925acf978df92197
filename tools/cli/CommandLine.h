#pragma once

#include "tools/cli/AddPrinterCommand.h"
#include "tools/cli/Printers.h"
#include "tools/cli/StatusCommand.h"
#include "tools/cli/UploadCommand.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace kadrel::tools {

struct HelpRequest {
    std::string command; // empty: the whole page
};
struct VersionRequest {};
struct DiagnoseArguments {
    // Exactly one of the two.
    std::optional<std::wstring> printer;
    std::optional<std::wstring> port;
};

using Command = std::variant<HelpRequest, VersionRequest, StatusArguments, UploadArguments,
                             DiagnoseArguments, PrintersArguments, AddPrinterArguments>;

// A wrong command line; what() says what was wrong, naming the command, the
// argument or the option, e.g. "kadrel-cli status: PRINTER is required".
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every name, port, path and parameter comes back exactly as the command
// line held it, whatever UTF-16 code units it holds. Throws UsageError.
Command parseCommandLine(int argc, const wchar_t* const* argv);

} // namespace kadrel::tools
