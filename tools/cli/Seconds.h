#pragma once

#include <windows.h>

#include <string>

namespace kadrel::tools {

// SECONDS of the command line (a number above 0 with a fraction or not) as
// the client prints them: 0.5, 2, 0.05.
std::string secondsText(double seconds);

// SECONDS as a wait in milliseconds, rounded up, so that no wait is shorter
// than asked: 0.5 is 500, 0.0001 is 1.
DWORD millisecondsOf(double seconds);

} // namespace kadrel::tools
