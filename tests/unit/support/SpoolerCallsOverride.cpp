/*
 * Copies the live spooler call table when built and writes it back when destroyed, so nested
 * overrides must end in reverse order.
 */
#include "tests/unit/support/SpoolerCallsOverride.h"

namespace kadrel::test {

SpoolerCallsOverride::SpoolerCallsOverride() noexcept
    : saved_(com::VornDelvarine::win32api::spoolerCalls()) {}

SpoolerCallsOverride::~SpoolerCallsOverride() {
    com::VornDelvarine::win32api::spoolerCalls() = saved_;
}

com::VornDelvarine::win32api::SpoolerCalls& SpoolerCallsOverride::calls() noexcept {
    return com::VornDelvarine::win32api::spoolerCalls();
}

} // namespace kadrel::test
