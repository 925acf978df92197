#pragma once

#include "core/StackTrace.h"

#include <cstdint>
#include <utility>

namespace com::VornDelvarine {

// Scope guard over a StackTrace: pushes one entry when made and pops it when
// it ends. Managers are automatic objects or temporaries, never copied.
class StackTraceManager {
public:
    // Root over a new heap trace that this manager owns; pushes nothing.
    StackTraceManager();
    // Root over a trace that the caller keeps; pushes nothing.
    explicit StackTraceManager(StackTrace& callerTrace) noexcept
        : trace(&callerTrace), ownsTrace(false), repeated(true) {}
    // Pushes (name, line), unless that very entry is already on top: several
    // temporaries of one statement then push and pop exactly once. Inline,
    // with the pop, since every traced statement makes one: a push is then a
    // few stores in the caller rather than two calls.
    StackTraceManager(StackTrace* trace, const char* name, std::uint32_t line) noexcept
        : trace(trace), ownsTrace(false), repeated(false) {
        const std::uint32_t count = trace->count;
        // Past capacity no top entry is stored to compare with: such a push
        // is always counted, and so always popped.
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

    StackTraceManager(const StackTraceManager&) = delete;
    StackTraceManager& operator=(const StackTraceManager&) = delete;

    virtual ~StackTraceManager() {
        if (!repeated) {
            --trace->count;
        }
        if (ownsTrace) {
            delete trace;
        }
    }

    StackTrace* getStackTrace() const noexcept { return trace; }

    // Lets a temporary manager be passed where a StackTraceManager& is taken;
    // the temporary still ends with the full expression.
    StackTraceManager& self() noexcept { return *this; }

private:
    StackTrace* trace;
    // True for the root that made its trace on the heap: it deletes it.
    bool ownsTrace;
    // True when this manager pushed no entry, and so pops none: a root, or a
    // temporary whose entry was already on top. False for a manager that
    // pushed.
    bool repeated;
};

// The exception that a traced function throws, made while the function's own
// entry (its trace name, the line of the throw) is on top of the caller's
// trace, so that the exception's copy ends with it; thrown as
// `throw exceptionAt<E>(caller, traceName, __LINE__, ...)`. The entry is
// popped as this returns, before the throw, rather than as the exception
// leaves: the trace is the same either way, but a manager alive across the
// throw would be a cleanup of the throwing frame, and on x64 each frame with
// a cleanup to run costs a passing exception one more structured exception
// raised. Returned as a prvalue, the exception is built in place as the
// object thrown.
template <class Exception, class... Args>
Exception exceptionAt(const StackTraceManager& caller, const char* name, std::uint32_t line,
                      Args&&... args) {
    const StackTraceManager atThrow(caller.getStackTrace(), name, line);
    return Exception(atThrow.getStackTrace(), std::forward<Args>(args)...);
}

} // namespace com::VornDelvarine

// The temporary manager for one statement of a traced function: it names the
// function through the function's own static `traceName` text and carries the
// statement's line. The code base's one macro beside the compilers' own
// spellings of a few attributes (core/CompilerAttributes.h). A function
// taking the line as a default argument of __builtin_LINE() (GCC's and
// clang's) would get the caller's line too, but every statement would then
// pass its function's name as well; the macro picks up both, so that a
// traced statement reads TRACE_ENTRY(manager) and cannot name another
// function.
#define TRACE_ENTRY(manager)                                                                       \
    ::com::VornDelvarine::StackTraceManager((manager).getStackTrace(), traceName, __LINE__).self()
