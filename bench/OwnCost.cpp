#include "bench/OwnCost.h"

#include "bench/AllocationCount.h"
#include "bench/BareSequences.h"
#include "bench/LinkedCode.h"
#include "bench/RaiseCount.h"
#include "core/CompilerAttributes.h"
#include "core/ObjectHeap.h"
#include "harness/FakeService.h"
#include "harness/FakeSpooler.h"
#include "harness/CallTableOverride.h"
#include "harness/HeapProbe.h"
#include "harness/Poison.h"
#include "protocol/ServiceProtocol.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kadrel::bench {
namespace {

namespace vorn = com::VornDelvarine;
namespace protocol = com::VornDelvarine::protocol;
using protocol::CallOutcome;

// A sample times this many calls in a row: one call is a few hundred
// nanoseconds, too short for a clock reading of its own.
constexpr int callsPerSample = 1000;
constexpr int samples = 400;
constexpr int warmUpSamples = 20;
constexpr int ratioBlocks = 10;
// A failing status query takes microseconds: fewer calls make a sample.
constexpr int failureCallsPerSample = 100;
constexpr int failureSamples = 200;
constexpr int failureWarmUpSamples = 10;
// The calls over which the raises of one are counted, off the clock.
constexpr int raiseCountCalls = 100;

// Each byte as the UTF-16 code unit of the same value, as the narrow forms
// widen their texts, so that both forms get the same texts.
template <std::size_t N>
constexpr std::array<wchar_t, N> widened(const char (&text)[N]) noexcept {
    std::array<wchar_t, N> wide{};
    for (std::size_t i = 0; i < N; ++i) {
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    return wide;
}

// Every text is longer than a short string's inline capacity, so that a
// narrow form's wide copy of it is a heap block, as it is for most real
// names and paths.
constexpr char narrowPrinter[] = "Office printer, second floor";
constexpr char narrowPort[] = "IP_192.168.10.20";
constexpr char narrowFilePath[] = "C:\\bench\\output\\report.prn";
constexpr char narrowParameter[] = "copies=1 collate=yes";
constexpr auto widePrinter = widened(narrowPrinter);
constexpr auto widePort = widened(narrowPort);
constexpr auto wideFilePath = widened(narrowFilePath);
constexpr auto wideParameter = widened(narrowParameter);

// The instant fakes' answers: a level-2 record with only the port name set,
// and a status reply the library accepts (value0 1, four data bytes) or
// "finish" without its NUL, as the service sends it.
constexpr std::uint8_t replyData[] = {0x0A, 0x0B, 0x0C, 0x0D};
std::string acceptedStatusReply() {
    std::string reply(protocol::statusReplySize, '\0');
    reply[0] = 1;
    reply[protocol::dataLengthOffset] = sizeof(replyData);
    std::copy(std::begin(replyData), std::end(replyData), reply.begin() + protocol::dataOffset);
    return reply;
}

// The harness's spooler and service fakes answering at once, without a
// record of what they were asked, in the library's call tables for the life
// of the object; the overrides put the real tables back however it ends. The
// calls the succeeding paths do not make stay real.
class InstantFakes {
public:
    explicit InstantFakes(std::string reply) {
        spooler_.portName = widePort.data();
        service_.answers = {{0, std::move(reply)}};
        service_.startAt(1'000'000);
    }

    // The level-2 record's port name; null for a record without one.
    void setPortName(const wchar_t* portName) noexcept { spooler_.portName = portName; }

private:
    test::FakeSpooler spooler_{test::FakeSpooler::Mode::instant};
    test::FakeService service_{test::FakeService::Mode::instant};
};

// One side of a comparison and what its calls must leave behind.
struct Side {
    const char* name;
    Call call;
    // What a succeeding call fills and a failing one leaves untouched; null
    // for an upload.
    PrinterStatusRecord* record;
    CallOutcome expected{TRUE, ERROR_SUCCESS};
};

using kadrel::test::lastErrorPoison;

// Whatever a call must write is poisoned first, so that "filled" is proven.
void poison(const Side& side) noexcept {
    ::SetLastError(lastErrorPoison);
    if (side.record != nullptr) {
        std::memset(side.record, 0xCC, sizeof(*side.record));
    }
}

bool filledFromReply(const PrinterStatusRecord& record) noexcept {
    return record.value0 == 1 && record.value1 == 0 && record.dataLength == sizeof(replyData) &&
           std::equal(std::begin(replyData), std::end(replyData), record.data);
}

bool untouched(const PrinterStatusRecord& record) noexcept {
    const auto* const bytes = reinterpret_cast<const unsigned char*>(&record);
    return std::all_of(bytes, bytes + sizeof(record), [](unsigned char b) { return b == 0xCC; });
}

// Checks the outcome of a side's last call, read at once after it, and that
// none of the calls before it gave another result.
void checkOutcome(const Side& side, BOOL result, int otherResults, const char* which) {
    const DWORD error = ::GetLastError();
    const bool succeeds = side.expected.result == TRUE;
    const bool recordRight = side.record == nullptr ||
                             (succeeds ? filledFromReply(*side.record) : untouched(*side.record));
    if (CallOutcome{result, error} == side.expected && recordRight && otherResults == 0) {
        return;
    }
    throw std::runtime_error(
        "own cost with instant fakes: " + std::string(side.name) + ", " + which + ": result " +
        std::to_string(result) + ", last error " + std::to_string(error) +
        (recordRight ? ""
         : succeeds  ? ", record not filled"
                     : ", record touched") +
        (otherResults > 0 ? ", " + std::to_string(otherResults) + " calls gave another result"
                          : std::string()));
}

double secondsPerTick() noexcept {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
}

// `calls` calls of `call` in a row on the clock: the microseconds of one.
template <class Call>
double microsPerCall(Call call, int calls = callsPerSample) {
    static const double tickSeconds = secondsPerTick();
    LARGE_INTEGER before;
    LARGE_INTEGER after;
    ::QueryPerformanceCounter(&before);
    for (int i = 0; i < calls; ++i) {
        call();
    }
    // The clock leaves the last-error value alone.
    ::QueryPerformanceCounter(&after);
    return static_cast<double>(after.QuadPart - before.QuadPart) * tickSeconds * 1e6 / calls;
}

// One sample of a side, with the last call's outcome checked: the
// microseconds of one call. The poisoning and the check lie outside the
// clock.
double timeSample(const Side& side, int calls = callsPerSample) {
    poison(side);
    int otherResults = 0;
    BOOL result = FALSE;
    double micros = 0;
    {
        // Blocks as the DLL makes them, without the heap probe's counting.
        const test::ScopedPlainHeap plainHeap;
        micros = microsPerCall(
            [&] {
                result = side.call();
                otherResults += result == side.expected.result ? 0 : 1;
            },
            calls);
    }
    checkOutcome(side, result, otherResults, "a timed call");
    return micros;
}

double medianOf(const std::vector<double>& values, std::size_t from, std::size_t to) {
    Timings part;
    part.micros.assign(values.begin() + static_cast<std::ptrdiff_t>(from),
                       values.begin() + static_cast<std::ptrdiff_t>(to));
    return part.median();
}

// Samples of two sides, each sample the microseconds of one call. The two
// take turns, AB BA AB ..., so that a drift of the machine and any advantage
// of going first fall on both alike.
template <class SampleA, class SampleB>
Comparison interleaved(SampleA a, SampleB b) {
    for (int i = 0; i < warmUpSamples; ++i) {
        a();
        b();
    }
    Comparison comparison;
    for (int i = 0; i < samples; ++i) {
        if (i % 2 == 0) {
            comparison.library.micros.push_back(a());
            comparison.baseline.micros.push_back(b());
        } else {
            comparison.baseline.micros.push_back(b());
            comparison.library.micros.push_back(a());
        }
    }
    const std::size_t blockSize = samples / ratioBlocks;
    for (std::size_t from = 0; from + blockSize <= comparison.library.micros.size();
         from += blockSize) {
        comparison.blockRatios.push_back(
            medianOf(comparison.library.micros, from, from + blockSize) /
            medianOf(comparison.baseline.micros, from, from + blockSize));
    }
    return comparison;
}

// The first call of each side is checked before any is timed, the last with
// the last sample.
Comparison compareSides(const Side& a, const Side& b) {
    for (const Side* side : {&a, &b}) {
        poison(*side);
        const BOOL result = side->call();
        checkOutcome(*side, result, 0, "the first call");
    }
    return interleaved([&a] { return timeSample(a); }, [&b] { return timeSample(b); });
}

std::size_t blocksOfOneCall(const Side& side) {
    return allocationsDuring([&side] { side.call(); }).made.size();
}

// The sizes of the two objects one status query makes on the object heap,
// in the order it makes them (the printer object, then the record's buffer
// object), as the library's own call asks for them.
ObjectBlockSizes objectBlocksOf(const Side& statusQuery) {
    std::vector<std::size_t> sizes;
    for (const Allocation& block : allocationsDuring([&] { statusQuery.call(); }).made) {
        if (block.path == HeapPath::objectHeap) {
            sizes.push_back(block.size);
        }
    }
    if (sizes.size() != 2) {
        throw std::runtime_error("own cost with instant fakes: a status query made " +
                                 std::to_string(sizes.size()) + " objects, not 2");
    }
    return {sizes[0], sizes[1]};
}

OwnCostFigure compare(const Side& a, const Side& b, double target) {
    OwnCostFigure figure{a.name, compareSides(a, b), 0, 0, target};
    figure.blocks = blocksOfOneCall(a);
    figure.againstBlocks = blocksOfOneCall(b);
    return figure;
}

std::string ratioRange(const Comparison& comparison) {
    if (comparison.blockRatios.empty()) {
        return {};
    }
    const auto [low, high] =
        std::minmax_element(comparison.blockRatios.begin(), comparison.blockRatios.end());
    char text[32];
    std::snprintf(text, sizeof(text), "%.3f to %.3f", *low, *high);
    return text;
}

// Every line starts with a name column this wide, as in the other tables.
constexpr int nameWidth = 24;

double nanos(const Timings& timings) {
    return 1000.0 * timings.median();
}

// Keeps the compiler from leaving out a block that is freed at once.
void* volatile lastBlock = nullptr;

// One block made and freed at once on each of the two paths the library's
// blocks take.
void measureHeapBlock(OwnCost& cost) {
    const std::size_t size = cost.heapBlockSize;
    const auto viaObjectHeap = [size] {
        void* const block = vorn::objectHeap().allocate(size);
        lastBlock = block;
        vorn::objectHeap().deallocate(block);
    };
    const auto viaOperatorNew = [size] {
        void* const block = ::operator new(size);
        lastBlock = block;
        ::operator delete(block);
    };
    const test::ScopedPlainHeap plainHeap;
    const Comparison blocks = interleaved([&] { return microsPerCall(viaObjectHeap); },
                                          [&] { return microsPerCall(viaOperatorNew); });
    cost.objectHeapBlockNs = nanos(blocks.library);
    cost.operatorNewBlockNs = nanos(blocks.baseline);
}

// The yardstick of a failure: the least one that an exception can report,
// a std::runtime_error thrown by one frame and caught by the frame that
// called it. Not inlined, so that the two are frames of their own.
KADREL_NEVER_INLINE void throwRuntimeError() {
    throw std::runtime_error("kadrel-bench: the yardstick's failure");
}

BOOL throwAndCatch() noexcept {
    try {
        throwRuntimeError();
    } catch (const std::exception&) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// OpenPrinterW failing at once with `error`, as the spooler does for a name
// it does not know (ERROR_INVALID_PRINTER_NAME) and for a caller that the
// printer's security refuses full access (ERROR_ACCESS_DENIED).
template <DWORD error>
BOOL WINAPI openFailingWith(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW) {
    ::SetLastError(error);
    return FALSE;
}

// A failure of a status query before the exchange, as the instant fakes give
// it: a failing OpenPrinterW, or a level-2 record without a port name.
struct FailureCase {
    const char* failure;
    decltype(&::OpenPrinterW) openPrinter; // null: the instant fake's, which opens
    const wchar_t* portName;               // the level-2 record's
};

const FailureCase failureCases[] = {
    {"unknown printer", &openFailingWith<ERROR_INVALID_PRINTER_NAME>, widePort.data()},
    {"without full access", &openFailingWith<ERROR_ACCESS_DENIED>, widePort.data()},
    {"missing port name", nullptr, nullptr},
};

// Samples of several sides, each sample the microseconds of one call. Each
// round samples every side once, in order in even rounds and backwards in odd
// ones (ABC CBA ABC ...), so that a drift of the machine falls on all alike.
std::vector<Timings> inTurns(const std::vector<std::function<double()>>& sides) {
    for (int i = 0; i < failureWarmUpSamples; ++i) {
        for (const auto& side : sides) {
            side();
        }
    }
    std::vector<Timings> timings(sides.size());
    for (int round = 0; round < failureSamples; ++round) {
        for (std::size_t k = 0; k < sides.size(); ++k) {
            const std::size_t i = round % 2 == 0 ? k : sides.size() - 1 - k;
            timings[i].micros.push_back(sides[i]());
        }
    }
    return timings;
}

// Off the clock: the vectored handler's count would be timed too.
double raisesPerCall(const Side& side) {
    const long raises = raisesDuring([&side] {
        for (int i = 0; i < raiseCountCalls; ++i) {
            side.call();
        }
    });
    return static_cast<double>(raises) / raiseCountCalls;
}

// Each failing status query beside the bare sequence of the same fake calls
// and beside the yardstick, all taking turns.
void measureFailures(OwnCost& cost, const Side& statusW, PrinterStatusRecord& otherRecord) {
    cost.failureSamples = failureSamples;
    cost.failureCallsPerSample = failureCallsPerSample;
    InstantFakes fakes(acceptedStatusReply());
    const ObjectBlockSizes objects = objectBlocksOf(statusW);
    // Each case's failing answer over the instant fakes, set before each of
    // its samples.
    test::SpoolerCallsOverride failing;
    const auto opensInstantly = failing.calls().openPrinter;
    const auto arrange = [&](const FailureCase& c) {
        failing.calls().openPrinter = c.openPrinter != nullptr ? c.openPrinter : opensInstantly;
        fakes.setPortName(c.portName);
    };

    const CallOutcome refused{FALSE, ERROR_ACCESS_DENIED};
    const Side library{statusW.name, statusW.call, statusW.record, refused};
    const Side bare{"bare sequence",
                    [&] { return bareStatusQuery(objects, widePrinter.data(), otherRecord); },
                    &otherRecord, refused};
    const Side yardstick{"throw and catch", &throwAndCatch, nullptr, refused};
    std::vector<std::function<double()>> sides;
    for (const FailureCase& c : failureCases) {
        arrange(c);
        for (const Side* side : {&library, &bare}) {
            poison(*side);
            checkOutcome(*side, side->call(), 0, c.failure);
            sides.emplace_back([&arrange, &c, side] {
                arrange(c);
                return timeSample(*side, failureCallsPerSample);
            });
        }
    }
    sides.emplace_back([&yardstick] { return timeSample(yardstick, failureCallsPerSample); });

    const std::vector<Timings> timings = inTurns(sides);
    for (std::size_t i = 0; i < std::size(failureCases); ++i) {
        arrange(failureCases[i]);
        cost.failures.push_back({failureCases[i].failure, timings[2 * i], timings[2 * i + 1],
                                 raisesPerCall(library), raisesPerCall(bare)});
    }
    cost.throwAndCatch = timings.back();
    cost.throwAndCatchRaises = raisesPerCall(yardstick);
}

} // namespace

OwnCost measureOwnCost() {
    const test::KadrelLibrary& linked = linkedLibrary();
    PrinterStatusRecord libraryRecord;
    PrinterStatusRecord otherRecord;
    OwnCost cost;
    cost.samples = samples;
    cost.callsPerSample = callsPerSample;
    // The size a status pipe name for the fakes' port takes on the heap: its
    // prefix, the port and a NUL.
    cost.heapBlockSize =
        (protocol::statusPipePrefix.size() + std::size(narrowPort)) * sizeof(wchar_t);
    measureHeapBlock(cost);

    const Side statusW{
        "GetVornPrinterStatusW",
        [&] { return linked.getVornPrinterStatusW(widePrinter.data(), &libraryRecord); },
        &libraryRecord};
    const Side uploadW{"SetUploadFileW",
                       [&] {
                           return linked.setUploadFileW(widePort.data(), wideFilePath.data(),
                                                        wideParameter.data());
                       },
                       nullptr};
    {
        const InstantFakes fakes(acceptedStatusReply());
        const ObjectBlockSizes objects = objectBlocksOf(statusW);
        const Side bare{"bare sequence",
                        [&] { return bareStatusQuery(objects, widePrinter.data(), otherRecord); },
                        &otherRecord};
        const Side statusA{
            "GetVornPrinterStatusA",
            [&] { return linked.getVornPrinterStatusA(narrowPrinter, &otherRecord); },
            &otherRecord};
        cost.versusBare.push_back(compare(statusW, bare, statusOwnCostTarget));
        cost.narrowVersusWide.push_back(compare(statusA, statusW, 0.0));
    }
    {
        const InstantFakes fakes(protocol::finishReply);
        const Side bare{
            "bare sequence",
            [] { return bareUpload(widePort.data(), wideFilePath.data(), wideParameter.data()); },
            nullptr};
        const Side uploadA{
            "SetUploadFileA",
            [&] { return linked.setUploadFileA(narrowPort, narrowFilePath, narrowParameter); },
            nullptr};
        cost.versusBare.push_back(compare(uploadW, bare, uploadOwnCostTarget));
        cost.narrowVersusWide.push_back(compare(uploadA, uploadW, 0.0));
    }
    measureFailures(cost, statusW, otherRecord);
    return cost;
}

void printOwnCost(const OwnCost& cost) {
    std::printf("\n%-*s %10s %10s %8s %9s %9s   %s\n", nameWidth, "own code, instant fakes",
                "library ns", "bare ns", "ratio", "lib blks", "bare blks", "target");
    for (const OwnCostFigure& figure : cost.versusBare) {
        const Timings& a = figure.timings.library;
        const Timings& b = figure.timings.baseline;
        std::printf("%-*s %10.1f %10.1f %8.3f %9zu %9zu   at most %.2f\n", nameWidth,
                    figure.function, nanos(a), nanos(b), nanos(a) / nanos(b), figure.blocks,
                    figure.againstBlocks, figure.target);
        std::printf("%-*s ratio in %zu blocks of %zu samples: %s\n", nameWidth, "",
                    figure.timings.blockRatios.size(),
                    a.micros.size() / std::max<std::size_t>(1, figure.timings.blockRatios.size()),
                    ratioRange(figure.timings).c_str());
    }
    std::printf("%-*s %10s %10s %8s %9s %9s\n", nameWidth, "narrow form's extra cost", "A ns",
                "W ns", "A - W ns", "A blks", "W blks");
    for (const OwnCostFigure& figure : cost.narrowVersusWide) {
        const double a = nanos(figure.timings.library);
        const double w = nanos(figure.timings.baseline);
        std::printf("%-*s %10.1f %10.1f %8.1f %9zu %9zu\n", nameWidth, figure.function, a, w, a - w,
                    figure.blocks, figure.againstBlocks);
    }
    std::printf("%-*s object heap %.1f ns, operator new %.1f ns (%zu bytes)\n", nameWidth,
                "heap block made, freed", cost.objectHeapBlockNs, cost.operatorNewBlockNs,
                cost.heapBlockSize);
    const double throwNs = nanos(cost.throwAndCatch);
    std::printf("%-*s %10s %10s %8s %11s %11s   %s\n", nameWidth, "status query that fails",
                "library ns", "bare ns", "/ throw", "lib raises", "bare raises", "target");
    for (const FailureFigure& figure : cost.failures) {
        std::printf("%-*s %10.1f %10.1f %8.3f %11.2f %11.2f   at most %.2f\n", nameWidth,
                    figure.failure, nanos(figure.library), nanos(figure.bare),
                    nanos(figure.library) / throwNs, figure.libraryRaises, figure.bareRaises,
                    failureOwnCostTarget);
    }
    std::printf("%-*s %10.1f %10s %8s %11.2f\n", nameWidth, "one throw and catch", throwNs, "", "",
                cost.throwAndCatchRaises);
    std::printf(
        "(ns: median nanoseconds per call over %d samples of %d calls a side, the sides taking\n"
        " turns AB BA ...; the library's code linked into the bench with its kernel and spooler\n"
        " calls instant fakes: a fixed level-2 record with the port name, a fixed valid 192-byte\n"
        " status reply, \"finish\" for the upload, a fixed tick count, a semaphore free at once;\n"
        " bare: the same fake calls by hand with only the design's heap blocks, for the status\n"
        " query the printer object, the buffer object and its record block, the pipe name on\n"
        " the stack, for the upload none; blks: heap blocks of one call; each of these calls\n"
        " succeeds; every block of operator new timed as the DLL makes it, past the bench's heap\n"
        " probe; a status query that fails: %d samples of %d calls a side, the sides taking turns\n"
        " ABC CBA ..., OpenPrinterW failing with 1801 (unknown printer) or 5 (without full\n"
        " access), or a level-2 record without a port name, every call giving 0 and 5 and\n"
        " leaving the record as it was; / throw: over one throw and catch, a std::runtime_error\n"
        " thrown one frame down, timed in turn with them; raises: structured exceptions a\n"
        " call raises, counted by a vectored exception handler over %d calls off the clock)\n",
        cost.samples, cost.callsPerSample, cost.failureSamples, cost.failureCallsPerSample,
        raiseCountCalls);
}

} // namespace kadrel::bench
