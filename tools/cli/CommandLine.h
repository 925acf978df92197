#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// The row of the command table that a command line calls, and what it gave.
struct Invocation {
    const Command* command;
    Given given;
};

// Reads the command line through the command table: each command's rows
// say what it takes. Every name, port, path and parameter comes back exactly
// as the command line held it, whatever UTF-16 code units it holds. Throws
// UsageError.
Invocation parseCommandLine(int argc, const wchar_t* const* argv);

} // namespace kadrel::tools
