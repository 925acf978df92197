#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli help: the whole help page, laid out from the command table, or
// with COMMAND that command's part of it. `COMMAND --help` and `--help` come
// here as well.
extern const Command helpCommand;

} // namespace kadrel::tools
