#pragma once

#include "tools/common/Console.h"

#include <windows.h>

namespace kadrel::tools {

// From now on Ctrl-C and Ctrl-Break end the client at once with
// ExitCode::interrupted, saying so on the console's error side, instead of
// with what the system does by default (exit code 0 under Wine). A call
// under way, such as an upload that waits for its turn, is abandoned with
// the process. For the program alone: a test that runs the client's code in
// process has no business ending itself.
void exitOnInterrupt(Console& console) noexcept;

// What the client's handler does with a console control event: Ctrl-C and
// Ctrl-Break are said on `console` and end the process through `end` with
// ExitCode::interrupted (TRUE should `end` return); any other event, such
// as the console being closed, is left to the next handler (FALSE).
// exitOnInterrupt's handler passes ExitProcess.
BOOL answerControlEvent(DWORD event, Console& console, void (*end)(UINT exitCode));

} // namespace kadrel::tools
