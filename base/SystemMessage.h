#pragma once

#include "base/KernelCalls.h"
#include "base/UniqueHandle.h"

#include <windows.h>

namespace com::VornDelvarine {

// The system's message for the error code `code` in `language` (0: the language
// the system chooses for the thread), as FormatMessageW allocates it, its
// closing line break included; none when the system has no text for the code.
// Each caller trims it as its own messages need: the library's exception
// drops the last two characters, the tools' lines the closing full stop and
// line break.
inline UniqueLocalText fetchSystemMessage(DWORD code, DWORD language) noexcept {
    // Without IGNORE_INSERTS a text holding an insert such as %1 would make the
    // system read insert arguments that are not there.
    constexpr DWORD flags =
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
    UniqueLocalText text;
    kernelCalls().formatMessage(flags, nullptr, code, language,
                                reinterpret_cast<LPWSTR>(text.put()), 0, nullptr);
    return text;
}

} // namespace com::VornDelvarine
