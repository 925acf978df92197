// Compiled into every GoogleTest program that links the harness: a fake's
// report of a call it does not expect fails the test that is running, on
// whichever thread the call came, with the fake's description of the call.
#include "harness/UnexpectedCall.h"

#include <gtest/gtest.h>

namespace kadrel::test {
namespace {

void failTheRunningTest(const char* description) noexcept {
    // Outside a test (a suite's set-up, the program's start or end) a failure
    // could pass unseen by the summary that the test's verdict reads: the
    // program ends instead, before it prints that summary.
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
        endProgramOnUnexpectedCall(description);
    }
    ADD_FAILURE() << "a fake was given a call it does not expect: " << description;
}

// Before main, and so before any test, whichever order the program's other
// objects start in: the reporter is a constant-initialised atomic.
[[maybe_unused]] const bool reporterSet = (setUnexpectedCallReporter(&failTheRunningTest), true);

} // namespace
} // namespace kadrel::test
