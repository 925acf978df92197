#pragma once

#include "base/SizeThenFill.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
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
// why. The read is the library's (base/SizeThenFill.h), with the tools'
// choice of asking again.
template <class Query, class Whole = EveryAnswer>
std::optional<SpoolerBlock> readSpoolerBlock(Query query, Whole whole = {},
                                             int attempts = spoolerBlockAttempts) {
    // The error of the pair that gave no answer; ERROR_SUCCESS for one that
    // failed without a reason, or whose answer changed while it was filled.
    DWORD error = ERROR_SUCCESS;
    // Nothing to read when the size query succeeds: an empty list, for
    // example.
    bool nothingToRead = false;
    std::optional<SpoolerBlock> block = com::VornDelvarine::readSizeThenFill(
        [&]() -> std::optional<DWORD> {
            const com::VornDelvarine::SizeAnswer answer = com::VornDelvarine::querySize(query);
            nothingToRead = answer.result != FALSE;
            if (nothingToRead) {
                return 0;
            }
            if (answer.error == ERROR_INSUFFICIENT_BUFFER) {
                return answer.needed;
            }
            error = answer.error;
            return std::nullopt;
        },
        [](DWORD needed) {
            return std::optional<SpoolerBlock>(std::in_place, (needed + sizeof(std::uint64_t) - 1) /
                                                                  sizeof(std::uint64_t));
        },
        [&](std::optional<SpoolerBlock>& filled, DWORD needed) {
            if (!nothingToRead) {
                // Cleared first, as before the size query.
                ::SetLastError(ERROR_SUCCESS);
                if (!query(reinterpret_cast<BYTE*>(filled->data()), needed, &needed)) {
                    error = ::GetLastError();
                    return false;
                }
            }
            error = ERROR_SUCCESS;
            return whole(*filled);
        },
        [&](int attempt) { return answerChangedMeanwhile(error) && attempt < attempts; });
    if (!block) {
        ::SetLastError(error == ERROR_SUCCESS ? ERROR_RETRY : error);
    }
    return block;
}

} // namespace kadrel::tools
