#pragma once

#include "tools/common/SpoolerApi.h"
#include "tools/common/SpoolerBlock.h"

#include <windows.h>
#include <winspool.h>

#include <optional>

namespace kadrel::tools {

// Calls `each` with the record of every printer the spooler knows, local
// and connected, read at `level` as `Info` (PRINTER_INFO_4W at 4,
// PRINTER_INFO_2W at 2). False, with the last-error value set, when the list
// cannot be read.
template <class Info, class Each>
bool forEachKnownPrinter(DWORD level, Each each) {
    constexpr DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD count = 0;
    const std::optional<SpoolerBlock> block =
        readSpoolerBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return spoolerApi().enumPrinters(flags, nullptr, level, buffer, size, needed, &count);
        });
    if (!block) {
        return false;
    }
    const auto* info = reinterpret_cast<const Info*>(block->data());
    for (DWORD i = 0; i < count && !block->empty(); ++i) {
        each(info[i]);
    }
    return true;
}

} // namespace kadrel::tools
