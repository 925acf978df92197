#pragma once

#include <string>
#include <string_view>

namespace com::VornDelvarine::client {

// A service pipe's (or semaphore's) name: its prefix followed by the port
// name, made in one allocation of exactly the size it needs. Throws
// std::bad_alloc.
inline std::wstring pipeNameFor(std::wstring_view prefix, std::wstring_view portName) {
    std::wstring name;
    name.reserve(prefix.size() + portName.size());
    name.append(prefix).append(portName);
    return name;
}

} // namespace com::VornDelvarine::client
