#pragma once

#include "tools/common/Handle.h"

#include <windows.h>

#include <string>

namespace com::VornDelvarine::test {

// Starts `commandLine` with no standard input and `output` and `error` (both
// inheritable) as its standard output and error, and gives its process
// handle. The child's life is tied to this test program's: when the program
// ends, however it ends, the system ends the child too, so that no service or
// tool outlives a crashed test and keeps the test runner's output open.
// Throws std::runtime_error when it cannot be started.
kadrel::tools::Handle startChild(std::wstring commandLine, HANDLE output, HANDLE error);

} // namespace com::VornDelvarine::test
