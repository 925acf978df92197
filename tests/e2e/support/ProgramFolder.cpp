#include "tests/e2e/support/ProgramFolder.h"

#include <windows.h>

#include <stdexcept>

namespace kadrel::test {

std::wstring programFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw std::runtime_error("GetModuleFileNameW failed");
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

std::wstring uniqueName(const std::wstring& tag) {
    // Process ids are reused, and a service left by a program that died lives
    // on for its lifetime: the start time of this program tells runs apart.
    static const DWORD started = ::GetTickCount();
    return L"kadrel-e2e-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
           std::to_wstring(started % 100000) + L"-" + tag;
}

} // namespace kadrel::test
