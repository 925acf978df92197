#pragma once

#include "core/KernelCalls.h"

namespace kadrel::test {

// Replaces entries of the library's kernel call table for one test and puts
// the real functions back when it ends, whatever the test did.
class KernelCallsOverride {
public:
    KernelCallsOverride() noexcept;
    ~KernelCallsOverride();
    KernelCallsOverride(const KernelCallsOverride&) = delete;
    KernelCallsOverride& operator=(const KernelCallsOverride&) = delete;

    com::VornDelvarine::KernelCalls& calls() noexcept;

private:
    com::VornDelvarine::KernelCalls saved_;
};

} // namespace kadrel::test
