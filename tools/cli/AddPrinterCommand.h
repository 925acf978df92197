#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli add-printer: registers a printer on a port (registerPrinter)
// and says what was done, with the driver it was added with.
extern const Command addPrinterCommand;

} // namespace kadrel::tools
