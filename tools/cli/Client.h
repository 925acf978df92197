#pragma once

#include "tools/common/Console.h"

namespace kadrel::tools {

// kadrel-cli with these arguments (argv[0] the program's name), writing to
// `console`: parses the command line, runs the command and gives the exit
// code. A wrong command line is said on the console's error side, with a
// pointer to --help, and gives 2. Never throws.
int runClient(int argc, const wchar_t* const* argv, Console& console) noexcept;

} // namespace kadrel::tools
