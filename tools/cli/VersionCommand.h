#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli --version: this client's version and that of the kadrel.dll it
// loaded, read from that file's version resource, with its path.
extern const Command versionCommand;

} // namespace kadrel::tools
