// kadrel-bench: what the library's two exchanges cost against the stand-in
// service, beside the bare system calls they are made of; what its own code
// costs with instant fakes in place of the system calls; the heap blocks of
// one call and why each is there; status throughput with several threads;
// the CPU a caller burns while it waits for a service that is not running;
// memory growth over many calls; the cost of a call-trace push and pop; and
// what loading the DLL costs a host beside a minimal C DLL. It prints one
// table at the end and judges nothing: the exit code says only
// whether the run itself could be made.
#include "bench/AllocationCount.h"
#include "bench/Baselines.h"
#include "bench/Footprint.h"
#include "bench/LinkedCode.h"
#include "bench/Measure.h"
#include "bench/MemoryUse.h"
#include "bench/OwnCost.h"
#include "bench/Results.h"

#include "base/UniqueHandle.h"
#include "core/StackTrace.h"
#include "core/StackTraceManager.h"
#include "harness/HeapProbe.h"
#include "harness/KadrelLibrary.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "tools/common/ObservedCall.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace kadrel::bench {
namespace {

// Both texts are longer than twice a short string's inline capacity, so a
// wide copy's block is exactly its characters and NUL (no rounding up).
constexpr wchar_t filePath[] = L"C:\\bench\\output\\report.prn";
constexpr wchar_t uploadParameter[] = L"copies=1 collate=yes";
constexpr int waitRuns = 3;
constexpr int footprintSamples = 21;
constexpr int threadCounts[] = {1, 2, 4, 8, 16};
// Which side each throughput block runs: ABBA ABBA, so that a drift of the
// machine over the eight falls on both sides alike.
constexpr bool libraryBlocks[] = {true, false, false, true, true, false, false, true};

void progress(const char* what) {
    std::fprintf(stderr, "kadrel-bench: %s\n", what);
}

std::string narrow(const std::wstring& ascii) {
    return std::string(ascii.begin(), ascii.end());
}

// Both readings wait a moment first, so that the service's report lines of
// the calls before have reached this process (its reader thread drops them)
// and no other thread allocates during the heap walk.
struct MemoryReading {
    long long privateTotal;
    long long benchBlocks; // in this program's own operator new blocks
    long long libraryHeap; // runtime heap bytes not in this program's own blocks

    static MemoryReading take() {
        ::Sleep(200);
        const long long own = test::liveHeapBytes();
        return {static_cast<long long>(privateBytes()), own,
                static_cast<long long>(runtimeHeapBytesInUse()) - own};
    }
};

// Memory the process holds after many more calls: a leak of a few bytes a
// call shows as growth between the two readings. The service's report lines
// are dropped as they arrive, so the bench's own blocks stay flat too; the
// heap bytes outside those are kadrel.dll's.
MemoryFigure memoryGrowth(const char* function, int calls, const Call& call) {
    for (int i = 0; i < calls; ++i) {
        call();
    }
    const MemoryReading before = MemoryReading::take();
    for (int i = 0; i < 4 * calls; ++i) {
        call();
    }
    const MemoryReading after = MemoryReading::take();
    return {function, 4 * calls, after.privateTotal - before.privateTotal,
            after.benchBlocks - before.benchBlocks, after.libraryHeap - before.libraryHeap};
}

// The call trace is pushed and popped around every framework call, so its
// cost is a figure of its own: a push and a pop, with no allocation.
double tracePairNs() {
    static constexpr char traceName[] = "kadrel::bench::tracePairNs";
    constexpr int pairs = 20'000'000;
    com::VornDelvarine::StackTrace trace;
    com::VornDelvarine::StackTraceManager root(trace);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < pairs; ++i) {
        const com::VornDelvarine::StackTraceManager entry(&trace, traceName,
                                                          static_cast<std::uint32_t>(i));
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / pairs;
}

// The setting every figure is taken in: one printer on a served port, one on
// a port that nobody serves, and the service with as many pipe instances as
// it can have, so that 16 callers at once never queue for an instance.
class Setting {
public:
    Setting()
        : port_(test::uniqueName(L"bench-port")), idlePort_(test::uniqueName(L"bench-idle-port")),
          printer_(test::uniqueName(L"bench-printer"), port_),
          idlePrinter_(test::uniqueName(L"bench-idle-printer"), idlePort_),
          // The lifetime outlasts any run; the stop event ends it with us.
          service_({L"--instances", L"64", L"--port", port_, L"--status-reply",
                    L"fields:value0=1,data=0a0b0c0d"},
                   test::ServiceProcess::Lines::droppedAfterReady, std::chrono::hours(24)) {}

    const std::wstring& port() const noexcept { return port_; }
    const std::wstring& idlePort() const noexcept { return idlePort_; }
    const std::wstring& printerName() const noexcept { return printer_.name(); }
    const std::wstring& idlePrinterName() const noexcept { return idlePrinter_.name(); }

private:
    std::wstring port_;
    std::wstring idlePort_;
    // Registered and queried with full access, which Wine grants every
    // caller; on Windows the benchmark runs elevated (harness/TestPrinter.h).
    test::TestPrinter printer_;
    test::TestPrinter idlePrinter_;
    test::ServiceProcess service_;
};

Call statusCall(const test::KadrelLibrary& library, const std::wstring& printerName) {
    return [&library, &printerName] {
        PrinterStatusRecord record;
        return library.getVornPrinterStatusW(printerName.c_str(), &record);
    };
}

Call uploadCall(const test::KadrelLibrary& library, const std::wstring& port) {
    return [&library, &port] {
        return library.setUploadFileW(port.c_str(), filePath, uploadParameter);
    };
}

AllocationFigure countAllocations(const char* function, const Call& call,
                                  std::vector<ExpectedAllocation> expected) {
    // Warm-up: whatever the first calls set up once is not the call's cost.
    for (int i = 0; i < 20; ++i) {
        call();
    }
    com::VornDelvarine::protocol::CallOutcome outcome{FALSE, ERROR_SUCCESS};
    CallAllocations counted = allocationsDuring([&] { outcome = tools::observeCall(call); });
    AllocationFigure figure{function, expected.size(), outcome, std::move(counted), {}};
    figure.explained = explain(figure.counted.made, std::move(expected));
    return figure;
}

std::vector<AllocationFigure> measureAllocations(const Setting& setting) {
    const test::KadrelLibrary& linked = linkedLibrary();
    const std::wstring& printer = setting.printerName();
    const std::wstring& port = setting.port();
    const std::string narrowPrinter = narrow(printer);
    const std::string narrowPort = narrow(port);
    const std::string narrowFile = narrow(filePath);
    const std::string narrowParameter = narrow(uploadParameter);

    const DWORD recordSize = printerInfo2Size(printer);
    if (recordSize == 0) {
        throw std::runtime_error("the spooler gives no level-2 size for the bench printer");
    }
    // The pipe names fit in MAX_PATH characters, so they are built on the
    // stack: an upload makes no block at all.
    const std::vector<ExpectedAllocation> status = {
        {HeapPath::objectHeap, std::nullopt, "printer object"},
        {HeapPath::objectHeap, std::nullopt, "PRINTER_INFO_2 buffer object"},
        {HeapPath::operatorNew, recordSize, "level-2 record block, the spooler's size"},
    };
    const std::vector<ExpectedAllocation> upload = {};
    // A narrow form makes one block for all its wide copies first, then runs
    // the wide form.
    const auto copiesThen = [](std::vector<std::pair<const char*, std::size_t>> texts,
                               const std::vector<ExpectedAllocation>& wideForm) {
        std::size_t characters = 0;
        std::string reason;
        for (const auto& [what, length] : texts) {
            characters += length + 1; // and its NUL
            reason += std::string(reason.empty() ? "wide copies of the " : ", ") + what + " (" +
                      std::to_string(length) + " characters)";
        }
        std::vector<ExpectedAllocation> blocks = {{HeapPath::operatorNew,
                                                   characters * sizeof(wchar_t),
                                                   reason + ", each with its NUL, in one block"}};
        blocks.insert(blocks.end(), wideForm.begin(), wideForm.end());
        return blocks;
    };

    std::vector<AllocationFigure> figures;
    figures.push_back(countAllocations(
        "GetVornPrinterStatusW",
        [&] {
            PrinterStatusRecord record;
            return linked.getVornPrinterStatusW(printer.c_str(), &record);
        },
        status));
    figures.push_back(countAllocations(
        "GetVornPrinterStatusA",
        [&] {
            PrinterStatusRecord record;
            return linked.getVornPrinterStatusA(narrowPrinter.c_str(), &record);
        },
        copiesThen({{"printer name", printer.size()}}, status)));
    figures.push_back(countAllocations(
        "SetUploadFileW",
        [&] { return linked.setUploadFileW(port.c_str(), filePath, uploadParameter); }, upload));
    figures.push_back(countAllocations(
        "SetUploadFileA",
        [&] {
            return linked.setUploadFileA(narrowPort.c_str(), narrowFile.c_str(),
                                         narrowParameter.c_str());
        },
        copiesThen({{"port name", port.size()},
                    {"file path", narrowFile.size()},
                    {"upload parameter", narrowParameter.size()}},
                   upload)));
    return figures;
}

std::vector<ThroughputFigure> measureThroughput(const Setting& setting, int calls) {
    const Call library = statusCall(test::kadrelLibrary(), setting.printerName());
    const Call baseline = [&setting] { return bareStatusQuery(setting.printerName()); };
    std::vector<ThroughputFigure> figures;
    for (const int threads : threadCounts) {
        // Each side makes `calls` calls in all, in its four blocks.
        const int perThread = std::max(1, calls / (4 * threads));
        ThroughputFigure figure{{threads}, {threads}};
        for (const bool isLibrary : libraryBlocks) {
            if (isLibrary) {
                figure.library += throughput(threads, perThread, library);
            } else {
                figure.baseline += throughput(threads, perThread, baseline);
            }
        }
        figures.push_back(figure);
    }
    return figures;
}

WaitFigure measureWait(const char* function, const Call& viaDll, const Call& viaLinked) {
    WaitFigure figure{function, {}, 0};
    for (int i = 0; i < waitRuns; ++i) {
        figure.runs.push_back(waitCost(viaDll));
    }
    figure.pipeAttempts = pipeAttemptsDuring([&] { viaLinked(); });
    return figure;
}

std::vector<WaitFigure> measureWaits(const Setting& setting) {
    const test::KadrelLibrary& dll = test::kadrelLibrary();
    const test::KadrelLibrary& linked = linkedLibrary();
    std::vector<WaitFigure> figures;
    figures.push_back(measureWait("GetVornPrinterStatusW",
                                  statusCall(dll, setting.idlePrinterName()),
                                  statusCall(linked, setting.idlePrinterName())));

    // Nobody serves this port, so nobody admits its callers either: the bench
    // holds the semaphore and admits one caller before each call, or the
    // call would wait for ever before it reached the pipe.
    const com::VornDelvarine::UniqueHandle semaphore(::CreateSemaphoreW(
        nullptr, 0, 1,
        com::VornDelvarine::protocol::uploadSemaphoreName(setting.idlePort()).c_str()));
    if (!semaphore) {
        throw std::runtime_error("cannot create the idle port's upload semaphore");
    }
    const auto admitted = [&semaphore](Call call) -> Call {
        return [&semaphore, call] {
            ::ReleaseSemaphore(semaphore.get(), 1, nullptr);
            return call();
        };
    };
    figures.push_back(measureWait("SetUploadFileW", admitted(uploadCall(dll, setting.idlePort())),
                                  admitted(uploadCall(linked, setting.idlePort()))));
    return figures;
}

Results run(int calls) {
    Results results;
    results.pairs = calls;
    results.warmUp = std::max(20, calls / 10);
    SYSTEM_INFO system{};
    ::GetSystemInfo(&system);
    results.processors = system.dwNumberOfProcessors;

    // First, while nothing else runs in the process, and so that fakes that
    // stopped fitting the library end the run at once.
    progress("the library's own code with instant fakes, beside bare sequences");
    results.ownCost = measureOwnCost();

    progress("starting the service and registering the printers");
    const Setting setting;
    const test::KadrelLibrary& dll = test::kadrelLibrary();

    progress("status calls, library and baseline interleaved");
    results.status =
        compareInterleaved(calls, results.warmUp, statusCall(dll, setting.printerName()),
                           [&] { return bareStatusQuery(setting.printerName()); });
    progress("upload calls, library and baseline interleaved");
    results.upload =
        compareInterleaved(calls, results.warmUp, uploadCall(dll, setting.port()),
                           [&] { return bareUpload(setting.port(), filePath, uploadParameter); });
    progress("allocations of one call");
    results.allocations = measureAllocations(setting);
    progress("status throughput with 1 to 16 threads");
    results.throughput = measureThroughput(setting, calls);
    progress("waiting out a service that is not running");
    results.waits = measureWaits(setting);
    progress("memory growth");
    results.memory.push_back(
        memoryGrowth("SetUploadFileW", calls, uploadCall(dll, setting.port())));
    results.memory.push_back(
        memoryGrowth("GetVornPrinterStatusW", calls, statusCall(dll, setting.printerName())));
    progress("call trace");
    results.tracePairNs = tracePairNs();
    progress("first load of kadrel.dll and of a minimal C DLL, each in fresh processes");
    results.footprint = measureFootprint(footprintSamples);
    return results;
}

} // namespace
} // namespace kadrel::bench

int wmain(int argc, wchar_t** argv) {
    constexpr int leastCalls = 500;
    int calls = 2000;
    // The own-cost table alone needs no service and no printer: a quick look
    // after a change to the library's code.
    if (argc == 2 && std::wcscmp(argv[1], L"--own-cost") == 0) {
        try {
            kadrel::bench::printOwnCost(kadrel::bench::measureOwnCost());
            // Printed only when every checked call succeeded: the test that
            // runs this looks for it, since a program that dies under Wine
            // can still exit with code 0.
            std::printf("%s\n", kadrel::bench::ownCostSucceeded);
            return 0;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "kadrel-bench: %s\n", failure.what());
            return 1;
        }
    }
    // Likewise the footprint table: the DLL and a minimal one, loaded by
    // fresh processes.
    if (argc == 2 && std::wcscmp(argv[1], L"--footprint") == 0) {
        try {
            kadrel::bench::printFootprint(
                kadrel::bench::measureFootprint(kadrel::bench::footprintSamples));
            return 0;
        } catch (const std::exception& failure) {
            std::fprintf(stderr, "kadrel-bench: %s\n", failure.what());
            return 1;
        }
    }
    if (argc == 3 && std::wcscmp(argv[1], L"--calls") == 0) {
        calls = _wtoi(argv[2]);
        if (calls < leastCalls) {
            std::fprintf(stderr,
                         "kadrel-bench: --calls %ls is fewer than the least, %d: making %d\n",
                         argv[2], leastCalls, leastCalls);
            calls = leastCalls;
        }
    } else if (argc != 1) {
        std::fprintf(stderr,
                     "usage: kadrel-bench [--calls N | --own-cost | --footprint]"
                     "   (default 2000 calls, at least %d)\n",
                     leastCalls);
        return 2;
    }
    try {
        kadrel::bench::printTable(kadrel::bench::run(calls));
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kadrel-bench: %s\n", failure.what());
        return 1;
    }
}
