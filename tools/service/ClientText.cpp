#include "tools/service/ClientText.h"

#include <algorithm>
#include <vector>

namespace kadrel::tools {
namespace {

// Reads stop at page ends, so that a text lying just before an unmapped page
// is read whole instead of failing with the chunk that crosses into it.
constexpr std::uint64_t pageSize = 4096;

} // namespace

ClientText readClientText(HANDLE process, std::uint64_t address) {
    if (address == 0) {
        return {ClientText::Kind::none, {}};
    }
    if (process == nullptr) {
        return {ClientText::Kind::refused, {}};
    }
    const std::uint64_t maxBytes = (clientTextMaxLength + 1) * sizeof(wchar_t);
    std::vector<std::uint8_t> bytes;
    std::wstring text;
    std::uint64_t next = address;
    while (bytes.size() < maxBytes) {
        if (next < address) {
            break; // the address space ended
        }
        const std::uint64_t chunk =
            std::min<std::uint64_t>(pageSize - next % pageSize, maxBytes - bytes.size());
        const std::size_t at = bytes.size();
        bytes.resize(at + chunk);
        SIZE_T read = 0;
        // NOLINTNEXTLINE(performance-no-int-to-ptr): an address in the caller's process, not ours
        if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(next), bytes.data() + at,
                                 chunk, &read) ||
            read != chunk) {
            break;
        }
        next += chunk;
        // Code units may straddle chunks when the address is odd.
        for (std::size_t i = text.size() * 2; i + 1 < bytes.size(); i += 2) {
            const auto unit = static_cast<wchar_t>(bytes[i] | (bytes[i + 1] << 8));
            if (unit == L'\0') {
                return {ClientText::Kind::text, text};
            }
            text += unit;
        }
    }
    return {ClientText::Kind::refused, {}};
}

} // namespace kadrel::tools
