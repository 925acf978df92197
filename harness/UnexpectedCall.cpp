#include "harness/UnexpectedCall.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace kadrel::test {
namespace {

std::atomic<UnexpectedCallReporter> reporter{&endProgramOnUnexpectedCall};
thread_local int reportsInProgress = 0;

} // namespace

void reportUnexpectedCall(const char* format, ...) noexcept {
    // A report leaves the thread's last-error value as the fake found it:
    // the fake sets the one of its answer.
    const DWORD lastError = ::GetLastError();
    ++reportsInProgress;
    char description[512];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(description, sizeof(description), format, arguments);
    va_end(arguments);
    if (length < 0) {
        // A text argument the C locale cannot show: the format at least.
        std::snprintf(description, sizeof(description), "%s", format);
    }
    reporter.load()(description);
    --reportsInProgress;
    ::SetLastError(lastError);
}

void endProgramOnUnexpectedCall(const char* description) noexcept {
    std::fflush(stdout);
    std::fprintf(stderr, "a fake was given a call it does not expect, so the program ends: %s\n",
                 description);
    std::fflush(stderr);
    // At once: the code under test is in the middle of a call that can only
    // go wrong from here.
    std::_Exit(exitUnexpectedCall);
}

UnexpectedCallReporter setUnexpectedCallReporter(UnexpectedCallReporter replacement) noexcept {
    return reporter.exchange(replacement != nullptr ? replacement : &endProgramOnUnexpectedCall);
}

bool reportingUnexpectedCall() noexcept {
    return reportsInProgress > 0;
}

} // namespace kadrel::test
