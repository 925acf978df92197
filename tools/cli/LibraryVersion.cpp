/*
 * Finds the file from which this process loaded the library and reads the version text in it. The
 * steps build on each other, from module to path to version, and a failing step ends the search
 * with the thread's last error. Each helper must therefore leave that error set when it returns
 * nothing.
 */
#include "tools/cli/LibraryVersion.h"

#include "kadrel.h"

#include "tools/common/ModuleFile.h"

#include <cstdio>
#include <iterator>
#include <vector>

namespace kadrel::tools {
namespace {

// The address takes the place of a module name, hence the cast. The reference count stays
// unchanged, so the handle must not be freed.
HMODULE moduleHolding(const void* address) noexcept {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              static_cast<LPCWSTR>(address), &module)) {
        return nullptr;
    }
    return module;
}

// The version resource's FileVersion text, read through its first
// translation as Explorer reads it.
std::wstring fileVersion(const std::wstring& file) {
    DWORD ignored = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(file.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    // VerQueryValueW returns pointers into this block, so it must outlive them; the text is copied
    // out before the return.
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoW(file.c_str(), 0, size, block.data())) {
        return {};
    }
    void* value = nullptr;
    UINT length = 0;
    // The length is in bytes here, and one translation is two WORDs, a language and a code page.
    // The error is set by hand so that the caller does not pick up a stale one.
    if (!::VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < 2 * sizeof(WORD)) {
        ::SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return {};
    }
    const auto* translation = static_cast<const WORD*>(value);
    // The longest text takes 36 characters and a NUL. Language 0x0409 with code page 0x04b0 gives
    // the key 040904b0.
    wchar_t path[64];
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text of the format
    std::swprintf(path, std::size(path), L"\\StringFileInfo\\%04x%04x\\FileVersion", translation[0],
                  translation[1]);
    if (!::VerQueryValueW(block.data(), path, &value, &length) || length == 0) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return {};
    }
    // The length counts the closing NUL.
    const auto* text = static_cast<const wchar_t*>(value);
    return std::wstring(text, text[length - 1] == L'\0' ? length - 1 : length);
}

} // namespace

LibraryVersion loadedLibraryVersion() {
    LibraryVersion found{};
    const HMODULE module = moduleHolding(reinterpret_cast<const void*>(&GetVornPrinterStatusW));
    if (module == nullptr) {
        found.error = ::GetLastError();
        return found;
    }
    found.path = moduleFile(module);
    if (found.path.empty()) {
        found.error = ::GetLastError();
        return found;
    }
    found.version = fileVersion(found.path);
    // The path is kept even when the version cannot be read.
    if (found.version.empty()) {
        found.error = ::GetLastError();
    }
    return found;
}

} // namespace kadrel::tools
