#include "bench/OwnCost.h"

#include "bench/AllocationCount.h"
#include "bench/LinkedCode.h"
#include "protocol/ServiceProtocol.h"
#include "core/KernelCalls.h"
#include "core/ObjectHeap.h"
#include "harness/CallTableOverride.h"
#include "spooler/RecordBuffers.h"
#include "spooler/SpoolerCalls.h"
#include "spooler/Win32Printer.h"
#include "tools/common/ObservedCall.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kadrel::bench {
namespace {

namespace vorn = com::VornDelvarine;
namespace protocol = com::VornDelvarine::protocol;
using tools::CallOutcome;

// A sample times this many calls in a row: one call is a few hundred
// nanoseconds, too short for a clock reading of its own.
constexpr int callsPerSample = 1000;
constexpr int samples = 400;
constexpr int warmUpSamples = 20;
constexpr int ratioBlocks = 10;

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

// The fakes' answers.

// The spooler's level-2 record as it lays one out: the record, then the
// texts its pointers refer to. Only the port name is set.
struct Level2Image {
    PRINTER_INFO_2W info;
    std::array<wchar_t, widePort.size()> port;
};
const Level2Image level2Image{{}, widePort};

// The service's status reply, and one the library accepts: value0 1, four
// data bytes.
using StatusReply = std::array<std::uint8_t, protocol::statusReplySize>;
using protocol::dataLengthOffset;
using protocol::dataOffset;
constexpr std::uint8_t replyData[] = {0x0A, 0x0B, 0x0C, 0x0D};
const StatusReply statusReply = [] {
    StatusReply reply{};
    reply[0] = 1;
    reply[dataLengthOffset] = sizeof(replyData);
    std::copy(std::begin(replyData), std::end(replyData), reply.begin() + dataOffset);
    return reply;
}();

// Stand for an open printer and a semaphore: no fake looks at them.
HANDLE fakeHandle() noexcept {
    return reinterpret_cast<HANDLE>(std::uintptr_t{0x5D1});
}

BOOL WINAPI openPrinter(LPWSTR, LPHANDLE printer, LPPRINTER_DEFAULTSW) {
    *printer = fakeHandle();
    return TRUE;
}

BOOL WINAPI closePrinter(HANDLE) {
    return TRUE;
}

// The spooler's two-call protocol: the size query fails for want of a
// buffer and tells the size, the fill copies the record and points its port
// name into the caller's buffer.
BOOL WINAPI getPrinter(HANDLE, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    *needed = sizeof(Level2Image);
    if (level != 2) {
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (buffer == nullptr || size < sizeof(Level2Image)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, &level2Image, sizeof(Level2Image));
    reinterpret_cast<PRINTER_INFO_2W*>(buffer)->pPortName =
        reinterpret_cast<LPWSTR>(buffer + offsetof(Level2Image, port));
    return TRUE;
}

BOOL answer(const void* bytes, DWORD count, LPVOID reply, DWORD capacity,
            LPDWORD bytesRead) noexcept {
    if (count > capacity) {
        *bytesRead = 0;
        ::SetLastError(ERROR_MORE_DATA);
        return FALSE;
    }
    std::memcpy(reply, bytes, count);
    *bytesRead = count;
    return TRUE;
}

BOOL WINAPI answerStatus(LPCWSTR, LPVOID, DWORD, LPVOID reply, DWORD capacity, LPDWORD bytesRead,
                         DWORD) {
    return answer(statusReply.data(), static_cast<DWORD>(statusReply.size()), reply, capacity,
                  bytesRead);
}

BOOL WINAPI answerFinish(LPCWSTR, LPVOID, DWORD, LPVOID reply, DWORD capacity, LPDWORD bytesRead,
                         DWORD) {
    // Sent without its NUL, as the service sends it.
    return answer(protocol::finishReply, sizeof(protocol::finishReply) - 1, reply, capacity,
                  bytesRead);
}

HANDLE WINAPI createSemaphore(LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) {
    return fakeHandle();
}

// The service admits the caller at once.
DWORD WINAPI waitForSingleObject(HANDLE, DWORD) {
    return WAIT_OBJECT_0;
}

BOOL WINAPI closeHandle(HANDLE) {
    return TRUE;
}

DWORD WINAPI tickCount() {
    return 1'000'000;
}

// The library's kernel and spooler call tables set to the instant fakes,
// with `pipe` as the pipe call, for the life of the object; the harness's
// overrides put the real tables back however it ends. The calls the
// succeeding paths do not make stay real.
class InstantFakes {
public:
    explicit InstantFakes(decltype(&::CallNamedPipeW) pipe) noexcept {
        vorn::KernelCalls& kernel = kernel_.calls();
        kernel.callNamedPipe = pipe;
        kernel.createSemaphore = &createSemaphore;
        kernel.waitForSingleObject = &waitForSingleObject;
        kernel.closeHandle = &closeHandle;
        kernel.getTickCount = &tickCount;
        vorn::win32api::SpoolerCalls& spooler = spooler_.calls();
        spooler.openPrinter = &openPrinter;
        spooler.closePrinter = &closePrinter;
        spooler.getPrinter = &getPrinter;
    }

private:
    vorn::test::KernelCallsOverride kernel_;
    vorn::test::SpoolerCallsOverride spooler_;
};

// The bare sequences: the same fake calls, through the same tables, written
// out by hand with nothing of the framework around them and only the heap
// blocks the design needs. They make one pipe attempt and no retry loop (the
// fakes answer the first one) and judge the answer as the library does.

// A block of the framework's object heap the size of one of its objects,
// freed with it: what IRefCounted2's operator new and delete do.
class ObjectBlock {
public:
    explicit ObjectBlock(std::size_t size) : block_(vorn::objectHeap().allocate(size)) {
        if (block_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ObjectBlock(const ObjectBlock&) = delete;
    ObjectBlock& operator=(const ObjectBlock&) = delete;
    ~ObjectBlock() { vorn::objectHeap().deallocate(block_); }

private:
    void* block_;
};

class OpenPrinter {
public:
    explicit OpenPrinter(HANDLE printer) noexcept : printer_(printer) {}
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    ~OpenPrinter() { vorn::win32api::spoolerCalls().closePrinter(printer_); }

    HANDLE get() const noexcept { return printer_; }

private:
    HANDLE printer_;
};

// A service name on the stack: the prefix, the text and a NUL. False when
// they do not fit; the design would then take a heap block, which the fakes'
// port never needs.
using NameBlock = std::array<wchar_t, MAX_PATH>;
bool joinName(NameBlock& name, std::wstring_view prefix, std::wstring_view text) noexcept {
    if (prefix.size() + text.size() >= name.size()) {
        return false;
    }
    const auto end = std::copy(prefix.begin(), prefix.end(), name.begin());
    *std::copy(text.begin(), text.end(), end) = L'\0';
    return true;
}

BOOL reported(CallOutcome outcome) noexcept {
    ::SetLastError(outcome.lastError);
    return outcome.result;
}

// The design's copy of a usable reply, written out here rather than taken
// from the library, so that the floor stays where it is when the library's
// own copy gets slower or faster.
bool copyReply(const StatusReply& reply, DWORD bytesRead, PrinterStatusRecord& record) noexcept {
    if (bytesRead != reply.size() ||
        std::all_of(reply.begin(), reply.end(), [](std::uint8_t b) { return b == 0; })) {
        return false;
    }
    const auto dword = [&reply](std::size_t offset) noexcept {
        DWORD value;
        std::memcpy(&value, reply.data() + offset, sizeof(value));
        return value;
    };
    const DWORD dataLength = dword(dataLengthOffset);
    if (dataLength > sizeof(record.data)) {
        return false;
    }
    record.value0 = dword(0x00);
    record.value1 = dword(0x04);
    record.value2 = dword(0x08);
    record.value3 = dword(0x0C);
    record.value4 = dword(0x10);
    record.value5 = dword(0x14);
    record.value6 = dword(0x18);
    record.value7 = dword(0x24);
    record.value8 = dword(0x2C);
    record.value9 = dword(0x34);
    record.value10 = dword(0x38);
    record.value11 = dword(0x40);
    record.value12 = dword(0x44);
    record.value13 = dword(0x48);
    record.value14 = dword(0x4C);
    record.value15 = dword(0x5C);
    record.value16 = dword(0x74);
    record.byte0 = reply[0x78];
    record.byte1 = reply[0x79];
    record.dataLength = dataLength;
    std::memcpy(record.data, reply.data() + dataOffset, dataLength);
    return true;
}

// The design's three blocks (the printer object, the level-2 buffer object
// and its record block), each made as the library makes it and freed in the
// library's order before the last-error value is set.
CallOutcome bareStatusSteps(const wchar_t* printerName, PrinterStatusRecord& record) {
    const vorn::win32api::SpoolerCalls& spooler = vorn::win32api::spoolerCalls();
    const vorn::KernelCalls& kernel = vorn::kernelCalls();

    const ObjectBlock printerObject(sizeof(vorn::win32api::Win32Printer));
    PRINTER_DEFAULTSW defaults{const_cast<LPWSTR>(L"RAW"), nullptr, PRINTER_ALL_ACCESS};
    HANDLE opened = nullptr;
    if (!spooler.openPrinter(const_cast<LPWSTR>(printerName), &opened, &defaults)) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const OpenPrinter printer(opened);
    DWORD needed = 0;
    if (spooler.getPrinter(printer.get(), 2, nullptr, 0, &needed) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const ObjectBlock bufferObject(sizeof(vorn::win32api::PrinterInfo2Buffer));
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[needed]);
    if (!spooler.getPrinter(printer.get(), 2, block.get(), needed, &needed)) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const auto* const info = reinterpret_cast<const PRINTER_INFO_2W*>(block.get());
    NameBlock pipeName;
    if (info->pPortName == nullptr ||
        !joinName(pipeName, protocol::statusPipePrefix, info->pPortName)) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }

    auto request = protocol::statusRequest;
    StatusReply reply;
    DWORD bytesRead = 0;
    kernel.getTickCount(); // the start of the retry limit
    if (!kernel.callNamedPipe(pipeName.data(), request.data(), static_cast<DWORD>(request.size()),
                              reply.data(), static_cast<DWORD>(reply.size()), &bytesRead,
                              protocol::statusInstanceWaitMs)) {
        return {FALSE, ::GetLastError()};
    }
    if (!copyReply(reply, bytesRead, record)) {
        return {FALSE, ERROR_NOT_READY};
    }
    return {TRUE, ERROR_SUCCESS};
}

BOOL bareStatusQuery(const wchar_t* printerName, PrinterStatusRecord& record) {
    return reported(bareStatusSteps(printerName, record));
}

// No heap block: both names are built on the stack from one length scan of
// the port name.
CallOutcome bareUploadSteps(const wchar_t* portName, const wchar_t* filePath,
                            const wchar_t* uploadParameter) {
    const vorn::KernelCalls& kernel = vorn::kernelCalls();
    const std::wstring_view port(portName);
    NameBlock pipeName;
    NameBlock semaphoreName;
    if (!joinName(pipeName, protocol::uploadPipePrefix, port) ||
        !joinName(semaphoreName, protocol::uploadSemaphorePrefix,
                  port.substr(0, protocol::semaphorePortLength))) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    protocol::UploadRequest request{reinterpret_cast<std::uintptr_t>(filePath),
                                    reinterpret_cast<std::uintptr_t>(uploadParameter)};
    std::array<char, protocol::uploadReplyCapacity> reply;

    kernel.getTickCount(); // the start of both retry limits
    if (const HANDLE semaphore = kernel.createSemaphore(nullptr, 0, 1, semaphoreName.data())) {
        kernel.waitForSingleObject(semaphore, INFINITE);
        kernel.closeHandle(semaphore);
    }
    DWORD bytesRead = 0;
    if (!kernel.callNamedPipe(pipeName.data(), &request, sizeof(request), reply.data(),
                              static_cast<DWORD>(reply.size()), &bytesRead,
                              NMPWAIT_USE_DEFAULT_WAIT)) {
        return {FALSE, ::GetLastError()};
    }
    if (bytesRead == 0) {
        return {FALSE, ERROR_NOT_READY};
    }
    const bool finish = bytesRead <= sizeof(protocol::finishReply) &&
                        std::memcmp(reply.data(), protocol::finishReply, bytesRead) == 0;
    return {TRUE, finish ? DWORD{ERROR_SUCCESS} : protocol::otherAnswerLastError};
}

BOOL bareUpload(const wchar_t* portName, const wchar_t* filePath, const wchar_t* uploadParameter) {
    return reported(bareUploadSteps(portName, filePath, uploadParameter));
}

// One side of a comparison and what its calls must leave behind.
struct Side {
    const char* name;
    Call call;
    PrinterStatusRecord* record; // what the call fills; null for an upload
};

using tools::lastErrorPoison;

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

// Checks the outcome of a side's last call, read at once after it.
void checkSucceeded(const Side& side, BOOL result, int failures, const char* which) {
    const DWORD error = ::GetLastError();
    const bool filled = side.record == nullptr || filledFromReply(*side.record);
    if (result == TRUE && error == ERROR_SUCCESS && filled && failures == 0) {
        return;
    }
    throw std::runtime_error(
        "own cost with instant fakes: " + std::string(side.name) + ", " + which + ": result " +
        std::to_string(result) + ", last error " + std::to_string(error) +
        (filled ? "" : ", record not filled") +
        (failures > 0 ? ", " + std::to_string(failures) + " calls failed" : std::string()));
}

double secondsPerTick() noexcept {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    return 1.0 / static_cast<double>(frequency.QuadPart);
}

// `callsPerSample` calls of `call` in a row on the clock: the microseconds
// of one.
template <class Call>
double microsPerCall(Call call) {
    static const double tickSeconds = secondsPerTick();
    LARGE_INTEGER before;
    LARGE_INTEGER after;
    ::QueryPerformanceCounter(&before);
    for (int i = 0; i < callsPerSample; ++i) {
        call();
    }
    // The clock leaves the last-error value alone.
    ::QueryPerformanceCounter(&after);
    return static_cast<double>(after.QuadPart - before.QuadPart) * tickSeconds * 1e6 /
           callsPerSample;
}

// One sample of a side, with the last call's outcome checked: the
// microseconds of one call. The poisoning and the check lie outside the
// clock.
double timeSample(const Side& side) {
    poison(side);
    int failures = 0;
    BOOL result = FALSE;
    const double micros = microsPerCall([&] {
        result = side.call();
        failures += result ? 0 : 1;
    });
    checkSucceeded(side, result, failures, "a timed call");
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
        checkSucceeded(*side, result, 0, "the first call");
    }
    return interleaved([&a] { return timeSample(a); }, [&b] { return timeSample(b); });
}

std::size_t blocksOfOneCall(const Side& side) {
    return allocationsDuring([&side] { side.call(); }).made.size();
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
    const Comparison blocks = interleaved([&] { return microsPerCall(viaObjectHeap); },
                                          [&] { return microsPerCall(viaOperatorNew); });
    cost.objectHeapBlockNs = nanos(blocks.library);
    cost.operatorNewBlockNs = nanos(blocks.baseline);
}

} // namespace

OwnCost measureOwnCost() {
    const vorn::test::KadrelLibrary& linked = linkedLibrary();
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
        const InstantFakes fakes(&answerStatus);
        const Side bare{"bare sequence",
                        [&] { return bareStatusQuery(widePrinter.data(), otherRecord); },
                        &otherRecord};
        const Side statusA{
            "GetVornPrinterStatusA",
            [&] { return linked.getVornPrinterStatusA(narrowPrinter, &otherRecord); },
            &otherRecord};
        cost.versusBare.push_back(compare(statusW, bare, statusOwnCostTarget));
        cost.narrowVersusWide.push_back(compare(statusA, statusW, 0.0));
    }
    {
        const InstantFakes fakes(&answerFinish);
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
    std::printf(
        "(ns: median nanoseconds per call over %d samples of %d calls a side, the sides taking\n"
        " turns AB BA ...; the library's code linked into the bench with its kernel and spooler\n"
        " calls instant fakes: a fixed level-2 record with the port name, a fixed valid 192-byte\n"
        " status reply, \"finish\" for the upload, a fixed tick count, a semaphore free at once;\n"
        " bare: the same fake calls by hand with only the design's heap blocks, for the status\n"
        " query the printer object, the buffer object and its record block, the pipe name on\n"
        " the stack, for the upload none; blks: heap blocks of one call; every call succeeds;\n"
        " operator new: through the bench's heap probe, which kadrel.dll does not have)\n",
        cost.samples, cost.callsPerSample);
}

} // namespace kadrel::bench
