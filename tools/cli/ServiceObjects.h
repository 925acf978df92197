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

} // namespace kadrel::tools
