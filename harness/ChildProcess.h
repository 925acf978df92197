#pragma once

#include "base/UniqueHandle.h"

#include <windows.h>

#include <string>

namespace kadrel::test {

// Starts `commandLine` with no standard input and `output` and `error` (both
// inheritable) as its standard output and error, and gives its process
// handle. The child's life is tied to this test program's: when the program
// ends, however it ends, the system ends the child too, so that no service or
// tool outlives a crashed test and keeps the test runner's output open.
// Throws std::runtime_error when it cannot be started; a start that failed
// for a passing reason (startMayBeMadeAgain) is made again first, up to
// three times in all, each time with a line on stderr.
com::VornDelvarine::UniqueHandle startChild(std::wstring commandLine, HANDLE output, HANDLE error);

// Whether a start that CreateProcessW failed with `error` may be made again:
// only for the failures Wine gives now and then when a new process could not
// finish starting, 1359 ERROR_INTERNAL_ERROR and the values that name no
// error (0, 317 ERROR_MR_MID_NOT_FOUND, and those past the system's error
// codes, such as a status passed on as it was). Every other failure, a
// program or folder that does not exist among them, would come again.
bool startMayBeMadeAgain(DWORD error) noexcept;

} // namespace kadrel::test
