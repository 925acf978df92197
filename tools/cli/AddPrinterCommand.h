#pragma once

#include "tools/cli/ExitCode.h"
#include "tools/common/Console.h"

#include <optional>
#include <string>

namespace kadrel::tools {

struct AddPrinterArguments {
    std::wstring name;
    std::wstring port;
    // --driver: none takes the first installed of the usual ones.
    std::optional<std::wstring> driver;
};

// Registers the printer (registerPrinter) and says what was done, with the
// driver it was added with. Success when the printer is there on the port.
ExitCode addPrinter(const AddPrinterArguments& arguments, Console& console);

} // namespace kadrel::tools
