#pragma once

#include "base/UniqueResource.h"

#include <windows.h>

namespace kadrel::tools {

// The tools call Windows directly, not through the library's call tables, and
// so do their owners.

// A kernel handle whose "none" is null. Calls that fail with
// INVALID_HANDLE_VALUE (pipes, files) are judged before their handle gets
// here, so the two failure values are never mixed.
using Handle =
    com::VornDelvarine::UniqueResource<com::VornDelvarine::NullOrClosedBy<HANDLE, &::CloseHandle>>;

// A text that FormatMessageW allocated (FORMAT_MESSAGE_ALLOCATE_BUFFER).
using LocalText =
    com::VornDelvarine::UniqueResource<com::VornDelvarine::NullOrClosedBy<wchar_t*, &::LocalFree>>;

} // namespace kadrel::tools
