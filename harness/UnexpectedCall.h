#pragma once

#include <windows.h>

#include "core/CompilerAttributes.h"

namespace kadrel::test {

// How a fake says that it was given a call it does not expect: a handle it
// never gave out, a second close, a call past its scripted answers or after
// its end, or any call it cannot answer as the system would. The fake then
// answers with a failure, so that the code under test runs on to its end;
// the report is what fails the run, and no test has to ask for it.
//
// What a report does is the program's. Each GoogleTest program that links
// the harness compiles in a reporter that fails the running test with the
// description (tests/support/UnexpectedCallFailure.cpp); any other program,
// kadrel-bench, keeps the default, which prints the description on stderr
// and ends the program at once with exitUnexpectedCall. The description is
// formatted in place (printf's format, at most 511 characters), so that a
// call made while allocations fail can still be reported.
void reportUnexpectedCall(const char* format, ...) noexcept KADREL_PRINTF_FORMAT(1, 2);

using UnexpectedCallReporter = void (*)(const char* description) noexcept;

// The default reporter, for a reporter that has no test to fail.
[[noreturn]] void endProgramOnUnexpectedCall(const char* description) noexcept;
constexpr int exitUnexpectedCall = 70;

// Makes `reporter` the program's (null: the default) and gives the one it
// replaces.
UnexpectedCallReporter setUnexpectedCallReporter(UnexpectedCallReporter reporter) noexcept;

// Whether this thread is making a report: the heap probe then hands out and
// takes back blocks uncounted and never fails them, so that a report can be
// made whatever a test does to the heap.
bool reportingUnexpectedCall() noexcept;

} // namespace kadrel::test
