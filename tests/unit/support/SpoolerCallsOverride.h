#pragma once

#include "spooler/SpoolerCalls.h"

namespace kadrel::test {

// Replaces entries of the library's spooler call table for one test and puts
// the real functions back when it ends, whatever the test did.
class SpoolerCallsOverride {
public:
    SpoolerCallsOverride() noexcept;
    ~SpoolerCallsOverride();
    SpoolerCallsOverride(const SpoolerCallsOverride&) = delete;
    SpoolerCallsOverride& operator=(const SpoolerCallsOverride&) = delete;

    com::VornDelvarine::win32api::SpoolerCalls& calls() noexcept;

private:
    com::VornDelvarine::win32api::SpoolerCalls saved_;
};

} // namespace kadrel::test
