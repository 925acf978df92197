#pragma once

#include "tools/common/SpoolerBlock.h"
#include "tools/common/ToolSpoolerCalls.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// Whether `count` records of a list of printers, read at `Info`'s level, are
// the list of one moment. No spooler lists a printer twice or one without a
// name, but Wine's EnumPrintersW, while another program adds or removes
// printers, reports success with a list that holds one printer twice and
// leaves another out, or that holds a record with no name: such a list
// changed while it was read.
template <class Info>
bool listedAtOneMoment(const SpoolerBlock& block, DWORD count) {
    if (block.empty()) {
        return true;
    }
    const auto* info = reinterpret_cast<const Info*>(block.data());
    std::vector<std::wstring_view> names;
    for (DWORD i = 0; i < count; ++i) {
        if (info[i].pPrinterName == nullptr || *info[i].pPrinterName == L'\0') {
            return false;
        }
        names.emplace_back(info[i].pPrinterName);
    }
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Calls `each` with the record of every printer the spooler knows, local
// and connected, read at `level` as `Info` (PRINTER_INFO_4W at 4,
// PRINTER_INFO_2W at 2). A list that changed while it was read is read
// again, within the bound of any spooler read. False, with the last-error
// value set, when the list cannot be read.
template <class Info, class Each>
bool forEachKnownPrinter(DWORD level, Each each) {
    constexpr DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD count = 0;
    const std::optional<SpoolerBlock> block = readSpoolerBlock(
        [&](BYTE* buffer, DWORD size, DWORD* needed) {
            return toolSpoolerCalls().enumPrinters(flags, nullptr, level, buffer, size, needed,
                                                   &count);
        },
        [&count](const SpoolerBlock& filled) { return listedAtOneMoment<Info>(filled, count); });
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
