#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace kadrel::tools {

// What the spooler writes for a record or a list of records: the records and
// the texts they point to, in one block aligned for the pointers.
using SpoolerBlock = std::vector<std::uint64_t>;

// Whether a failed call means that the spooler's answer changed between the
// size query and the fill, so that asking again can succeed: the answer grew
// (ERROR_INSUFFICIENT_BUFFER), a printer of a list went away while it was
// read (ERROR_INVALID_PRINTER_NAME), or the list changed while it was read
// and the call failed without a reason (Wine's EnumPrintersW does). All
// happen whenever another program adds or removes printers at the same time.
constexpr bool answerChangedMeanwhile(DWORD error) noexcept {
    return error == ERROR_INSUFFICIENT_BUFFER || error == ERROR_INVALID_PRINTER_NAME ||
           error == ERROR_SUCCESS;
}

// Reads an answer that the spooler is first asked the size of and then
// fills, as GetPrinterW and EnumPrintersW are: `query(buffer, size, &needed)`
// makes one such call and returns its BOOL. A pair whose answer changed in
// between is made again, up to `attempts` times in all. Empty, with the
// thread's last-error value set to the spooler's error, when it fails.
template <class Query>
std::optional<SpoolerBlock> readSpoolerBlock(Query query, int attempts = 8) {
    for (int attempt = 1;; ++attempt) {
        DWORD needed = 0;
        SpoolerBlock block;
        // Nothing to read: an empty list, for example.
        if (query(nullptr, 0, &needed)) {
            return block;
        }
        DWORD error = ::GetLastError();
        if (error == ERROR_INSUFFICIENT_BUFFER) {
            block.resize((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
            if (query(reinterpret_cast<BYTE*>(block.data()), needed, &needed)) {
                return block;
            }
            error = ::GetLastError();
        }
        if (!answerChangedMeanwhile(error) || attempt == attempts) {
            ::SetLastError(error);
            return std::nullopt;
        }
    }
}

} // namespace kadrel::tools
