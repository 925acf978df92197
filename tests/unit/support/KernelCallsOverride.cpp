/*
 * Copies the whole kernel call table on construction and writes it back on destruction; calls()
 * hands out the live table.
 */
#include "tests/unit/support/KernelCallsOverride.h"

namespace kadrel::test {

KernelCallsOverride::KernelCallsOverride() noexcept : saved_(com::VornDelvarine::kernelCalls()) {}

KernelCallsOverride::~KernelCallsOverride() {
    com::VornDelvarine::kernelCalls() = saved_;
}

com::VornDelvarine::KernelCalls& KernelCallsOverride::calls() noexcept {
    return com::VornDelvarine::kernelCalls();
}

} // namespace kadrel::test
