#include "tools/cli/ServiceObjects.h"

#include "tools/common/Handle.h"

#include <algorithm>

namespace kadrel::tools {
namespace {

constexpr std::wstring_view statusPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";
constexpr std::wstring_view uploadPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterupload.";
constexpr std::wstring_view uploadSemaphorePrefix = L"vorndelvarineprinteruploadsemaphore";
constexpr std::size_t semaphorePortLength = 224;
// A pipe whose instances are all busy still exists: a short wait tells
// "busy" (ERROR_SEM_TIMEOUT) from "none" (ERROR_FILE_NOT_FOUND) without
// holding anybody up.
constexpr DWORD pipeProbeWaitMs = 50;

bool onlyDots(std::wstring_view segment) noexcept {
    const std::size_t end = segment.find_last_not_of(L' ');
    if (end == std::wstring_view::npos) {
        return false;
    }
    segment = segment.substr(0, end + 1);
    return std::all_of(segment.begin(), segment.end(), [](wchar_t c) { return c == L'.'; });
}

} // namespace

std::wstring statusPipeName(std::wstring_view port) {
    return std::wstring(statusPipePrefix).append(port);
}

std::wstring uploadPipeName(std::wstring_view port) {
    return std::wstring(uploadPipePrefix).append(port);
}

std::wstring uploadSemaphoreName(std::wstring_view port) {
    return std::wstring(uploadSemaphorePrefix).append(port.substr(0, semaphorePortLength));
}

bool leavesPipeNamespace(std::wstring_view port) noexcept {
    for (;;) {
        const std::size_t separator = port.find_first_of(L"\\/");
        if (onlyDots(port.substr(0, separator))) {
            return true;
        }
        if (separator == std::wstring_view::npos) {
            return false;
        }
        port.remove_prefix(separator + 1);
    }
}

Presence pipePresence(const std::wstring& pipeName) noexcept {
    if (::WaitNamedPipeW(pipeName.c_str(), pipeProbeWaitMs)) {
        return {Presence::Kind::present, ERROR_SUCCESS};
    }
    const DWORD error = ::GetLastError();
    switch (error) {
    case ERROR_SEM_TIMEOUT:
        return {Presence::Kind::present, error};
    case ERROR_FILE_NOT_FOUND:
        return {Presence::Kind::absent, error};
    default:
        return {Presence::Kind::unknown, error};
    }
}

Presence semaphorePresence(const std::wstring& semaphoreName) noexcept {
    const Handle semaphore(::OpenSemaphoreW(SYNCHRONIZE, FALSE, semaphoreName.c_str()));
    if (semaphore) {
        return {Presence::Kind::present, ERROR_SUCCESS};
    }
    const DWORD error = ::GetLastError();
    return {error == ERROR_FILE_NOT_FOUND ? Presence::Kind::absent : Presence::Kind::unknown,
            error};
}

} // namespace kadrel::tools
