// kadrel-bench: round trips per second and latency of the library's two
// exchanges against the stand-in service, through the real DLL. It prints
// figures only; nothing is judged.
#include "core/StackTrace.h"
#include "core/StackTraceManager.h"
#include "tests/e2e/support/KadrelLibrary.h"
#include "tests/e2e/support/ProgramFolder.h"
#include "tests/e2e/support/ServiceProcess.h"
#include "tests/e2e/support/TestPrinter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <exception>
#include <functional>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <psapi.h>

namespace kadrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

struct Figures {
    double callsPerSecond;
    double meanMicros;
    double p99Micros;
    int failures;
};

// `threads` callers at once, `calls` calls each; a call fails when it
// returns 0.
Figures measure(int threads, int calls, const std::function<BOOL()>& call) {
    std::vector<std::vector<double>> latencies(threads);
    std::vector<int> failures(threads, 0);
    const auto start = Clock::now();
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            latencies[t].reserve(calls);
            for (int i = 0; i < calls; ++i) {
                const auto before = Clock::now();
                failures[t] += call() ? 0 : 1;
                latencies[t].push_back(Micros(Clock::now() - before).count());
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (const auto& each : latencies) {
        all.insert(all.end(), each.begin(), each.end());
    }
    std::sort(all.begin(), all.end());
    const std::size_t p99 = std::min(all.size() - 1, all.size() * 99 / 100);
    return {static_cast<double>(all.size()) / seconds,
            std::accumulate(all.begin(), all.end(), 0.0) / static_cast<double>(all.size()),
            all[p99], std::accumulate(failures.begin(), failures.end(), 0)};
}

void print(const char* what, int threads, const Figures& figures) {
    std::printf("%-8s %2d thread%s  %9.0f calls/s  mean %8.1f us  p99 %8.1f us  failed %d\n", what,
                threads, threads == 1 ? " " : "s", figures.callsPerSecond, figures.meanMicros,
                figures.p99Micros, figures.failures);
}

// The call trace is pushed and popped around every framework call, so its cost
// is a figure of its own: a push and a pop, with no allocation.
void printTraceCost() {
    static constexpr char traceName[] = "kadrel::bench::printTraceCost";
    constexpr int pairs = 20'000'000;
    com::VornDelvarine::StackTrace trace;
    com::VornDelvarine::StackTraceManager root(trace);
    const auto start = Clock::now();
    for (int i = 0; i < pairs; ++i) {
        const com::VornDelvarine::StackTraceManager entry(&trace, traceName,
                                                          static_cast<std::uint32_t>(i));
    }
    const double nanos = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    std::printf("trace    push and pop            %9.2f ns a pair (count back to %u)\n",
                nanos / pairs, trace.count);
}

std::size_t privateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    ::GetProcessMemoryInfo(::GetCurrentProcess(),
                           reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof(counters));
    return counters.PrivateUsage;
}

// Memory the process holds after many more calls: a leak of a few bytes a
// call shows as growth between the two readings.
void printMemoryGrowth(const char* what, int calls, const std::function<BOOL()>& call) {
    for (int i = 0; i < calls; ++i) {
        call();
    }
    const std::size_t before = privateBytes();
    for (int i = 0; i < 4 * calls; ++i) {
        call();
    }
    const long long growth =
        static_cast<long long>(privateBytes()) - static_cast<long long>(before);
    std::printf("%-8s memory after %d more calls  %+9lld bytes\n", what, 4 * calls, growth);
}

int run(int calls) {
    const test::KadrelLibrary& kadrel = test::kadrelLibrary();
    const std::wstring port = test::uniqueName(L"bench-port");
    const test::TestPrinter printer(test::uniqueName(L"bench-printer"), port);
    test::ServiceProcess service({L"--instances", L"16", L"--port", port, L"--status-reply",
                                  L"fields:value0=1,data=0a0b0c0d"});
    const std::wstring printerName = printer.name();

    const auto upload = [&] {
        return kadrel.setUploadFileW(port.c_str(), L"C:\\bench\\file.prn", L"copies=1");
    };
    const auto status = [&] {
        PrinterStatusRecord record;
        return kadrel.getVornPrinterStatusW(printerName.c_str(), &record);
    };
    std::printf("kadrel-bench: about %d calls per line, service on port %ls\n", calls,
                port.c_str());
    // Uploads to one port pass one at a time: more threads only queue.
    print("upload", 1, measure(1, calls, upload));
    print("status", 1, measure(1, calls, status));
    print("status", 8, measure(8, calls / 8 + 1, status));
    printMemoryGrowth("upload", calls, upload);
    printMemoryGrowth("status", calls, status);
    printTraceCost();
    return 0;
}

} // namespace
} // namespace kadrel::bench

int wmain(int argc, wchar_t** argv) {
    int calls = 2000;
    if (argc == 3 && std::wcscmp(argv[1], L"--calls") == 0) {
        calls = std::max(1, _wtoi(argv[2]));
    } else if (argc != 1) {
        std::fputs("usage: kadrel-bench [--calls N]   (default 2000)\n", stderr);
        return 2;
    }
    try {
        return kadrel::bench::run(calls);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kadrel-bench: %s\n", failure.what());
        return 1;
    }
}
