#pragma once

#include "tools/common/Console.h"

namespace kadrel::tools {

// kadrel-service with these arguments (argv[0] the program's name), writing
// its report to the console's output and its refusals to the error side:
// serves until it is stopped (its stop event, an interruption, the end of
// --lifetime), or signals a running service's event, and gives the exit
// code. Never throws.
int runService(int argc, const wchar_t* const* argv, Console& console) noexcept;

// From now on Ctrl-C and Ctrl-Break stop a serving service as its stop
// event does ("stopped: interrupted", exit code 0). For the program alone.
void stopOnInterrupt() noexcept;

} // namespace kadrel::tools
