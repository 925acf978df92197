#pragma once

#include <windows.h>

#include <string_view>

namespace kadrel::tools {

// Whether two names are one to a part of Windows that does not tell case
// apart: pipe names, and the spooler's names of ports and drivers.
inline bool sameIgnoringCase(std::wstring_view a, std::wstring_view b) noexcept {
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

} // namespace kadrel::tools
