#pragma once

#include "tools/cli/StatusCommand.h"
#include "tools/cli/UploadCommand.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace kadrel::tools {

extern const char usage[];

struct HelpRequest {};
struct VersionRequest {};
struct DiagnoseArguments {
    // Exactly one of the two.
    std::optional<std::wstring> printer;
    std::optional<std::wstring> port;
};
struct AddPrinterArguments {
    std::wstring name;
    std::wstring port;
};

using Command = std::variant<HelpRequest, VersionRequest, StatusArguments, UploadArguments,
                             DiagnoseArguments, AddPrinterArguments>;

// A wrong command line; what() says what was wrong, naming the command, the
// argument or the option, e.g. "kadrel-cli status: PRINTER is required".
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws UsageError.
Command parseCommandLine(int argc, const wchar_t* const* argv);

} // namespace kadrel::tools
