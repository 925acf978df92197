#pragma once

#include "tools/common/Console.h"

namespace kadrel::tools {

// kadrel-service with these arguments (argv[0] the program's name), writing
// its report to the console's output and its refusals to the error side:
// serves until its stop event or its lifetime ends, or signals a running
// service's event, and gives the exit code. Never throws.
int runService(int argc, const wchar_t* const* argv, Console& console) noexcept;

} // namespace kadrel::tools
