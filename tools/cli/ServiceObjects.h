#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kadrel::tools {

// The names under which a service serves a port, formed as the library
// forms them (include/kadrel.h).
std::wstring statusPipeName(std::wstring_view port);
std::wstring uploadPipeName(std::wstring_view port);
// The prefix and at most the first 224 characters of the port.
std::wstring uploadSemaphoreName(std::wstring_view port);

// Whether the library refuses the port name with last error 123
// (ERROR_INVALID_NAME) before any pipe or semaphore call: a segment of it,
// split at '\' and '/' and with trailing spaces removed, is made only of
// dots, so the names made from it would leave the pipe namespace.
bool leavesPipeNamespace(std::wstring_view port) noexcept;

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
