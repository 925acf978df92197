#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli printers: lists every printer the spooler knows, local and
// connected, with its port and whether a service serves that port.
extern const Command printersCommand;

} // namespace kadrel::tools
