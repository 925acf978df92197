#pragma once

#include "base/KernelCalls.h"
#include "base/SpoolerCalls.h"
#include "core/ObjectHeap.h"
#include "tools/common/ToolSpoolerCalls.h"

#include <type_traits>

namespace kadrel::test {

// Replaces entries of one of the call tables (the function that gives the
// table is `tableOf`) while alive, and puts back the whole table as it found
// it when it ends, whatever happened meanwhile: the library's tables of
// kernel and spooler calls and its object heap, which the tools use too
// where they do what the library does, and the tools' own table of the
// spooler calls that only they make.
template <auto tableOf>
class CallTableOverride {
public:
    using Table = std::remove_reference_t<decltype(tableOf())>;

    CallTableOverride() noexcept : saved_(tableOf()) {}
    ~CallTableOverride() { tableOf() = saved_; }
    CallTableOverride(const CallTableOverride&) = delete;
    CallTableOverride& operator=(const CallTableOverride&) = delete;

    Table& calls() noexcept { return tableOf(); }

private:
    Table saved_;
};

using KernelCallsOverride = CallTableOverride<&com::VornDelvarine::kernelCalls>;
using SpoolerCallsOverride = CallTableOverride<&com::VornDelvarine::spoolerCalls>;
using ObjectHeapOverride = CallTableOverride<&com::VornDelvarine::objectHeap>;
using ToolSpoolerCallsOverride = CallTableOverride<&tools::toolSpoolerCalls>;

} // namespace kadrel::test
