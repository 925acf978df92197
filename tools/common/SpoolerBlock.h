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
// and the call failed without setting an error (Wine's EnumPrintersW does,
// in the size query and in the fill). All happen whenever another program
// adds or removes printers at the same time.
constexpr bool answerChangedMeanwhile(DWORD error) noexcept {
    return error == ERROR_INSUFFICIENT_BUFFER || error == ERROR_INVALID_PRINTER_NAME ||
           error == ERROR_SUCCESS;
}

// How many times a pair is made before the change is taken for a failure.
// Wine fails most reads of a list that other programs keep changing, and a
// pair costs a few milliseconds.
constexpr int spoolerBlockAttempts = 32;

// Takes every answer the spooler fills as it is.
struct EveryAnswer {
    constexpr bool operator()(const SpoolerBlock& /*block*/) const noexcept { return true; }
};

// Reads an answer that the spooler is first asked the size of and then
// fills, as GetPrinterW and EnumPrintersW are: `query(buffer, size, &needed)`
// makes one such call and returns its BOOL. A pair whose answer changed in
// between is made again, up to `attempts` times in all; so is one whose
// filled answer `whole(block)` finds changed while it was filled, which the
// spooler reported as a success. Empty when it fails, with the thread's
// last-error value set to the spooler's error, or to ERROR_RETRY when the
// answer was still changing at the last attempt without the spooler saying
// why.
template <class Query, class Whole = EveryAnswer>
std::optional<SpoolerBlock> readSpoolerBlock(Query query, Whole whole = {},
                                             int attempts = spoolerBlockAttempts) {
    // The error of a call that failed: cleared before it, so that a failure
    // without a reason reads as one, not as whatever an earlier call left.
    const auto failure = [&query](BYTE* buffer, DWORD size, DWORD* needed) {
        ::SetLastError(ERROR_SUCCESS);
        return query(buffer, size, needed) ? std::optional<DWORD>() : ::GetLastError();
    };
    for (int attempt = 1;; ++attempt) {
        DWORD needed = 0;
        SpoolerBlock block;
        // Nothing to read when the size query succeeds: an empty list, for
        // example.
        std::optional<DWORD> error = failure(nullptr, 0, &needed);
        if (error == ERROR_INSUFFICIENT_BUFFER) {
            block.resize((needed + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t));
            error = failure(reinterpret_cast<BYTE*>(block.data()), needed, &needed);
        }
        if (!error) {
            if (whole(block)) {
                return block;
            }
            error = ERROR_SUCCESS;
        }
        if (!answerChangedMeanwhile(*error) || attempt == attempts) {
            ::SetLastError(*error == ERROR_SUCCESS ? ERROR_RETRY : *error);
            return std::nullopt;
        }
    }
}

} // namespace kadrel::tools
