#pragma once

#include <string_view>

namespace com::VornDelvarine::client {

// Whether a port name would take a service's pipe name out of the pipe
// namespace. Windows collapses "." and ".." segments of a \\.\ name before it
// opens anything, so a port such as "x\..\victim" names \\.\pipe\victim, and
// enough of them name any file. Such a name is one any of whose segments,
// split at '\' and '/' and with trailing spaces removed (which the path
// rules drop too), is made only of dots. Every other name, with separators
// or not, is one peers may rely on and passes unchanged.
bool leavesPipeNamespace(std::wstring_view portName) noexcept;

} // namespace com::VornDelvarine::client
