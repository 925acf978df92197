#pragma once

#include "core/UniqueResource.h"

#include <windows.h>

namespace kadrel::tools {

// The tools call Windows directly, not through the library's call tables, so
// their owners close with the Windows functions themselves.

// A kernel handle whose "none" is null. Calls that fail with
// INVALID_HANDLE_VALUE (pipes, files) are judged before their handle gets
// here, so the two failure values are never mixed.
struct HandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { ::CloseHandle(handle); }
};
using Handle = com::VornDelvarine::UniqueResource<HandleTraits>;

// A text that FormatMessageW allocated (FORMAT_MESSAGE_ALLOCATE_BUFFER).
struct LocalTextTraits {
    using type = wchar_t*;
    static type invalid() noexcept { return nullptr; }
    static void close(type text) noexcept { ::LocalFree(text); }
};
using LocalText = com::VornDelvarine::UniqueResource<LocalTextTraits>;

} // namespace kadrel::tools
