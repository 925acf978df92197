#pragma once

#include <string_view>

namespace com::VornDelvarine::client {

// Whether a port name would take a service's pipe name out of the pipe
// namespace. Windows collapses "." and ".." segments of a \\.\ name before it
// opens anything, so a port such as "x\..\victim" names \\.\pipe\victim, and
// enough of them name any file. Such a name is one any of whose segments,
// split at '\' and '/' and with trailing spaces removed (".. " counts as
// ".."), is made only of dots. Every other name, with separators or not, is
// one peers may rely on and passes unchanged. Inline, so that the tools
// judge a port exactly as the library does.
inline bool leavesPipeNamespace(std::wstring_view portName) noexcept {
    while (!portName.empty()) {
        const std::size_t end = portName.find_first_of(L"\\/");
        std::wstring_view segment = portName.substr(0, end);
        portName = end == std::wstring_view::npos ? std::wstring_view() : portName.substr(end + 1);

        const std::size_t lastKept = segment.find_last_not_of(L' ');
        segment = lastKept == std::wstring_view::npos ? std::wstring_view()
                                                      : segment.substr(0, lastKept + 1);
        if (!segment.empty() && segment.find_first_not_of(L'.') == std::wstring_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace com::VornDelvarine::client
