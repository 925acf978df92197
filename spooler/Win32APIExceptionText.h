#pragma once

#include "spooler/Win32APIResult.h"

#include <windows.h>

#include <memory>
#include <string_view>

namespace com::VornDelvarine::win32api {

// A NUL-terminated wide heap text owned by an exception; null stands for "none
// could be made".
using OwnedText = std::unique_ptr<wchar_t[]>;

// A copy of `text` with a terminator, or null when memory runs out.
OwnedText copyText(std::wstring_view text) noexcept;

// The system's English text for an error code without its last two
// characters (the line break the system ends its texts with), or null when the
// system has none, it is shorter than two characters, or memory runs out.
OwnedText systemErrorText(DWORD code) noexcept;

// The one-line message of a Win32APIException. A missing name or last-error
// text prints as "(null)". Null for a result type without a format, or when
// memory runs out.
OwnedText formatWin32APIMessage(const wchar_t* apiName, Win32APIResult result, DWORD lastError,
                                const wchar_t* lastErrorText) noexcept;

} // namespace com::VornDelvarine::win32api
