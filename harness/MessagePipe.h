#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace kadrel::test {

// Hands a reply to the caller of a fake CallNamedPipeW as Windows does on a
// message-mode pipe: a message that fits is delivered whole; a longer one
// fills the buffer, is counted as that many bytes read, and the call fails
// with ERROR_MORE_DATA. Fakes that copied the whole message, or reported no
// bytes, would let a library pass that Windows would catch out.
inline BOOL deliverMessage(const void* message, std::size_t size, void* buffer, DWORD capacity,
                           LPDWORD bytesRead) {
    const DWORD delivered = static_cast<DWORD>(std::min<std::size_t>(size, capacity));
    if (delivered != 0) {
        std::memcpy(buffer, message, delivered);
    }
    *bytesRead = delivered;
    if (size > capacity) {
        ::SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    return TRUE;
}

} // namespace kadrel::test
