#include "harness/ProgramFolder.h"

#include "tools/common/ModuleFile.h"

#include <windows.h>

#include <stdexcept>

namespace kadrel::test {

std::wstring programFolder() {
    const std::wstring path = kadrel::tools::moduleFile(nullptr);
    if (path.empty()) {
        throw std::runtime_error("GetModuleFileNameW failed");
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
