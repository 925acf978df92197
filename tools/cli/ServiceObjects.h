#pragma once

#include "protocol/PortName.h"
#include "protocol/ServiceProtocol.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace kadrel::tools {

// The names under which a service serves a port, formed as the library
// forms them.
using com::VornDelvarine::protocol::statusPipeName;
using com::VornDelvarine::protocol::uploadPipeName;
using com::VornDelvarine::protocol::uploadSemaphoreName;

// Whether the library refuses the port name with last error 123
// (ERROR_INVALID_NAME) before any pipe or semaphore call: the library's own
// judgement.
using com::VornDelvarine::protocol::leavesPipeNamespace;

// Whether a service object exists, and the system's error when that cannot
// be told.
struct Presence {
    enum class Kind { present, absent, unknown } kind;
    DWORD error;
};

// Looked for without connecting: no pipe instance is occupied, so callers
// of the service are not held up.
Presence pipePresence(const std::wstring& pipeName) noexcept;

// Opened and closed at once, never waited on: the service's count, which
// admits uploads, is left as it is.
Presence semaphorePresence(const std::wstring& semaphoreName) noexcept;

// The upload pipe answers to a port's name but no semaphore has it: the
// name differs from the service's in case or in trailing dots or spaces,
// which pipe names do not tell apart and semaphore names do.
inline bool pipeWithoutSemaphore(const Presence& uploadPipe,
                                 const Presence& uploadSemaphore) noexcept {
    return uploadPipe.kind == Presence::Kind::present &&
           uploadSemaphore.kind == Presence::Kind::absent;
}

// What a port's service has made, as the library would find it.
struct PortObjects {
    Presence statusPipe;
    Presence uploadPipe;
    Presence uploadSemaphore;

    bool allPresent() const noexcept {
        return statusPipe.kind == Presence::Kind::present &&
               uploadPipe.kind == Presence::Kind::present &&
               uploadSemaphore.kind == Presence::Kind::present;
    }
};
PortObjects portObjects(const std::wstring& port) noexcept;

// What pipeWithoutSemaphore() means, for the line that reports it.
extern const char namesTheSemaphoreDoesNotMatch[];

} // namespace kadrel::tools
