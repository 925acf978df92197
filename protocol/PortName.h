#pragma once

#include <string_view>

namespace com::VornDelvarine::protocol {

// Whether a port name would take a service's pipe name out of the pipe
// namespace. Windows collapses "." and ".." segments of a \\.\ name before it
// opens anything, so a port such as "x\..\victim" names \\.\pipe\victim, and
// enough of them name any file. Such a name is one any of whose segments,
// split at '\' and '/' and with trailing spaces removed (".. " counts as
// ".."), is made only of dots. Every other name, with separators or not, is
// one peers may rely on and passes unchanged. Inline, so that the tools
// judge a port exactly as the library does.
namespace detail {

// What the segment read so far has been. A segment that is dots and then,
// at most, spaces is refused at its separator or at the end of the name.
enum class Segment { empty, dots, dotsThenSpaces, other };

constexpr bool refused(Segment segment) noexcept {
    return segment == Segment::dots || segment == Segment::dotsThenSpaces;
}

// Takes one more character; true when it closes a refused segment.
constexpr bool closesRefusedSegment(Segment& segment, wchar_t c) noexcept {
    if (c == L'\\' || c == L'/') {
        const bool closesRefused = refused(segment);
        segment = Segment::empty;
        return closesRefused;
    }
    if (c == L'.') {
        segment =
            segment == Segment::empty || segment == Segment::dots ? Segment::dots : Segment::other;
    } else if (c == L' ') {
        segment = refused(segment) ? Segment::dotsThenSpaces : Segment::other;
    } else {
        segment = Segment::other;
    }
    return false;
}

} // namespace detail

inline bool leavesPipeNamespace(std::wstring_view portName) noexcept {
    detail::Segment segment = detail::Segment::empty;
    for (const wchar_t c : portName) {
        if (detail::closesRefusedSegment(segment, c)) {
            return true;
        }
    }
    return detail::refused(segment);
}

// A NUL-terminated port name measured and judged in the same pass, for the
// exported functions, which read each text once.
struct PortNameScan {
    std::wstring_view name; // empty when refused
    bool leavesPipeNamespace;
};

inline PortNameScan scanPortName(const wchar_t* portName) noexcept {
    detail::Segment segment = detail::Segment::empty;
    const wchar_t* end = portName;
    for (; *end != L'\0'; ++end) {
        if (detail::closesRefusedSegment(segment, *end)) {
            return {{}, true};
        }
    }
    if (detail::refused(segment)) {
        return {{}, true};
    }
    return {std::wstring_view(portName, static_cast<std::size_t>(end - portName)), false};
}

} // namespace com::VornDelvarine::protocol
