#pragma once

#include "tools/common/SpoolerBlock.h"
#include "tools/common/SystemError.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kadrel::tools {

// The names of a list that the spooler gives as records of one name each
// (PORT_INFO_1W, DRIVER_INFO_1W): `list(buffer, size, &needed, &count)` makes
// one call of the size-then-fill pair. Throws std::system_error named `what`
// with the spooler's error when the list cannot be read.
template <class Info, class List>
std::vector<std::wstring> spoolerNames(List list, const char* what) {
    DWORD count = 0;
    const std::optional<SpoolerBlock> block =
        readSpoolerBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return list(buffer, size, needed, &count);
        });
    if (!block) {
        throwLastError(what);
    }
    std::vector<std::wstring> names;
    const auto* info = reinterpret_cast<const Info*>(block->data());
    for (DWORD i = 0; i < count && !block->empty(); ++i) {
        if (info[i].pName != nullptr) {
            names.emplace_back(info[i].pName);
        }
    }
    return names;
}

} // namespace kadrel::tools
