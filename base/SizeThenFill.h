#pragma once

#include <windows.h>

#include <optional>
#include <type_traits>

namespace com::VornDelvarine {

// The spooler's two-call protocol, for an answer whose size only the spooler
// knows (a record with the texts it points to, a list of records, a data
// value): a first call without a buffer asks how many bytes the answer needs,
// and a second call fills a block of that size. Between the two the answer
// can change (another program renames the printer, or adds one to a list),
// and then the fill fails.

// What the size query of a record or a list answered: the call's result, the
// bytes it says the answer needs, and the thread's last-error value after it.
// A call that gives a size fails with ERROR_INSUFFICIENT_BUFFER; one that
// succeeds has nothing to read (an empty list).
struct SizeAnswer {
    BOOL result;
    DWORD needed;
    DWORD error;
};

// The size query `call(nullptr, 0, &needed)` of a call that sets the
// thread's last-error value when it fails. The value is cleared first, so
// that a spooler that fails without setting it cannot pass off a value left
// by an earlier call.
template <class Call>
SizeAnswer querySize(Call&& call) {
    DWORD needed = 0;
    ::SetLastError(ERROR_SUCCESS);
    const BOOL result = call(nullptr, DWORD{0}, &needed);
    const DWORD error = ::GetLastError();
    return {result, needed, error};
}

// Never asks again: the library's reads.
struct AskOnce {
    constexpr bool operator()(int /*attempt*/) const noexcept { return false; }
};

// Reads an answer of the two-call protocol in pairs of the caller's steps:
// `sizeQuery()` gives the bytes the answer needs (a DWORD, or an optional
// one), `makeBlock(needed)` makes a block of that size, and `fill(block,
// needed)` says whether the block now holds the answer. Each step judges its
// own call: one that failed throws, or ends the pair, the size query by
// giving no size, the fill by giving false. Then `askAgain(attempt)` chooses
// whether another pair is made, `attempt` being the number of pairs made so
// far. Gives the filled block, or an empty one (Block{}: a null handle, an
// empty optional) when a pair failed and no other was made.
//
// Whether a pair is made again is the caller's choice. The library's reads
// never make one, as its design has it: their steps are its wrappers, which
// throw when their call fails, an answer that grew between the two calls
// among them, and they leave `askAgain` at AskOnce. The tools' reads make
// pairs while the answer changes between the two calls, as it does whenever
// another program adds or removes printers (tools/common/SpoolerBlock.h).
template <class SizeQuery, class MakeBlock, class Fill, class AskAgain = AskOnce>
auto readSizeThenFill(SizeQuery&& sizeQuery, MakeBlock&& makeBlock, Fill&& fill,
                      AskAgain&& askAgain = {}) -> std::invoke_result_t<MakeBlock&, DWORD> {
    for (int attempt = 1;; ++attempt) {
        if (const std::optional<DWORD> needed = sizeQuery()) {
            auto block = makeBlock(*needed);
            if (fill(block, *needed)) {
                return block;
            }
        }
        if (!askAgain(attempt)) {
            return {};
        }
    }
}

} // namespace com::VornDelvarine
