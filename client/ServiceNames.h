#pragma once

#include "client/PipeName.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace com::VornDelvarine::client {

// The names under which the service serves a port, each made of a prefix and
// the port name. The library, the stand-in service and the command-line
// client all form them from here.
inline constexpr std::wstring_view statusPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";
inline constexpr std::wstring_view uploadPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterupload.";
inline constexpr std::wstring_view uploadSemaphorePrefix = L"vorndelvarineprinteruploadsemaphore";

// The semaphore's whole name and its NUL are held in MAX_PATH characters, so
// it takes at most this many characters of the port; a pipe name takes it
// all.
inline constexpr std::size_t semaphoreNameCapacity = MAX_PATH;
inline constexpr std::size_t semaphorePortLength =
    semaphoreNameCapacity - uploadSemaphorePrefix.size() - 1;
static_assert(semaphorePortLength == 224);

// The semaphore's name in a fixed block, NUL-terminated, for a call that
// must not allocate.
using SemaphoreName = std::array<wchar_t, semaphoreNameCapacity>;
inline SemaphoreName uploadSemaphoreNameBlock(std::wstring_view portName) noexcept {
    SemaphoreName name{};
    const auto end =
        std::copy(uploadSemaphorePrefix.begin(), uploadSemaphorePrefix.end(), name.begin());
    // The rest of the block is the terminating NUL.
    std::copy_n(portName.begin(), std::min(portName.size(), semaphorePortLength), end);
    return name;
}

// The whole names, for the tools. Throw std::bad_alloc.
inline std::wstring statusPipeName(std::wstring_view portName) {
    return pipeNameFor(statusPipePrefix, portName);
}
inline std::wstring uploadPipeName(std::wstring_view portName) {
    return pipeNameFor(uploadPipePrefix, portName);
}
inline std::wstring uploadSemaphoreName(std::wstring_view portName) {
    return pipeNameFor(uploadSemaphorePrefix, portName.substr(0, semaphorePortLength));
}

} // namespace com::VornDelvarine::client
