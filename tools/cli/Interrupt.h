#pragma once

#include "tools/common/Console.h"

namespace kadrel::tools {

// From now on Ctrl-C and Ctrl-Break end the client at once with
// ExitCode::interrupted, saying so on the console's error side, instead of
// with what the system does by default (exit code 0 under Wine). A call
// under way, such as an upload that waits for its turn, is abandoned with
// the process. For the program alone: a test that runs the client's code in
// process has no business ending itself.
void exitOnInterrupt(Console& console) noexcept;

} // namespace kadrel::tools
