#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli status: calls GetVornPrinterStatusW and prints what it answered,
// once, or with --watch again and again, a line each time it changes.
extern const Command statusCommand;

} // namespace kadrel::tools
