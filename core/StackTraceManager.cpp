#include "core/StackTraceManager.h"

namespace com::VornDelvarine {

StackTraceManager::StackTraceManager() : trace(new StackTrace()), ownsTrace(true), repeated(true) {}

StackTraceManager::StackTraceManager(StackTrace& callerTrace) noexcept
    : trace(&callerTrace), ownsTrace(false), repeated(true) {}

StackTraceManager::StackTraceManager(StackTrace* trace, const char* name,
                                     std::uint32_t line) noexcept
    : trace(trace), ownsTrace(false), repeated(false) {
    const std::uint32_t count = trace->count;
    // Past capacity no top entry is stored to compare with: such a push is
    // always counted, and so always popped.
    if (count >= 1 && count <= StackTrace::capacity && trace->names[count - 1] == name &&
        trace->lines[count - 1] == line) {
        repeated = true;
        return;
    }
    if (count < StackTrace::capacity) {
        trace->names[count] = name;
        trace->lines[count] = line;
    }
    trace->count = count + 1;
}

StackTraceManager::~StackTraceManager() {
    if (!repeated) {
        --trace->count;
    }
    if (ownsTrace) {
        delete trace;
    }
}

} // namespace com::VornDelvarine
