#include "bench/Results.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kadrel::bench {
namespace {

// Every line starts with a name column this wide.
constexpr int nameWidth = 24;

std::string failedText(const Timings& timings) {
    std::string text =
        std::to_string(timings.failures) + " of " + std::to_string(timings.micros.size());
    if (timings.failures > 0) {
        text += " (first: error " + std::to_string(timings.firstError) + ")";
    }
    return text;
}

void printComparison(const char* function, const Comparison& comparison, double target) {
    const Timings& a = comparison.library;
    const Timings& b = comparison.baseline;
    std::printf("%-*s %-7s %10.1f %10.1f %8.3f   at most %.2f\n", nameWidth, function, "median",
                a.median(), b.median(), a.median() / b.median(), target);
    std::printf("%-*s %-7s %10.1f %10.1f %8.3f\n", nameWidth, "", "p90", a.p90(), b.p90(),
                a.p90() / b.p90());
    if (!comparison.blockRatios.empty()) {
        const auto [low, high] =
            std::minmax_element(comparison.blockRatios.begin(), comparison.blockRatios.end());
        std::printf("%-*s median ratio in %zu blocks of %zu pairs: %.3f to %.3f\n", nameWidth, "",
                    comparison.blockRatios.size(), a.micros.size() / comparison.blockRatios.size(),
                    *low, *high);
    }
    std::printf("%-*s failed: library %s, baseline %s\n", nameWidth, "", failedText(a).c_str(),
                failedText(b).c_str());
}

void printAllocations(const AllocationFigure& figure) {
    std::printf("%-*s %8zu %13zu %12zu%s\n", nameWidth, figure.function, figure.counted.made.size(),
                figure.needed, figure.counted.freed,
                figure.counted.overflowed ? "   (more than recorded: count too low)" : "");
    if (!figure.result) {
        std::printf("    the counted call failed, error %lu\n", figure.error);
    }
    for (const ExplainedAllocation& each : figure.explained) {
        std::printf("    %-13s %6zu B  %s\n", nameOf(each.allocation.path), each.allocation.size,
                    each.reason.c_str());
    }
}

std::string outcomeText(const WaitFigure& figure) {
    const WaitCost& first = figure.runs.front();
    for (const WaitCost& run : figure.runs) {
        if (run.result != first.result || run.error != first.error) {
            return "mixed";
        }
    }
    return std::to_string(first.result) + "/" + std::to_string(first.error);
}

template <class Field>
double medianOf(const std::vector<WaitCost>& runs, Field field) {
    Timings values;
    for (const WaitCost& run : runs) {
        values.micros.push_back(run.*field);
    }
    return values.median();
}

void printWait(const WaitFigure& figure) {
    const double wall = medianOf(figure.runs, &WaitCost::wallMs);
    const double cpu = medianOf(figure.runs, &WaitCost::threadCpuMs);
    std::printf("%-*s %8.0f %8.0f %7.0f%% %7s %9ld\n", nameWidth, figure.function, wall, cpu,
                100.0 * cpu / wall, outcomeText(figure).c_str(), figure.pipeAttempts);
}

} // namespace

void printTable(const Results& results) {
    std::printf("\nkadrel-bench: %d timed pairs of calls after %d warm-up pairs, %u processors\n",
                results.pairs, results.warmUp, results.processors);
    std::printf("service port %ls\n\n", results.port.c_str());

    std::printf("%-*s %-7s %10s %10s %8s   %s\n", nameWidth, "time per call, us", "", "library",
                "baseline", "ratio", "target");
    printComparison("GetVornPrinterStatusW", results.status, statusRatioTarget);
    printComparison("SetUploadFileW", results.upload, uploadRatioTarget);
    std::printf("(baseline: the same system calls made directly; the two take turns, AB BA ...;\n"
                " the targets are for the ratio of the medians)\n");

    std::printf("\n%-*s %8s %13s %12s\n", nameWidth, "heap blocks in one call", "counted", "needed",
                "freed in it");
    for (const AllocationFigure& figure : results.allocations) {
        printAllocations(figure);
    }
    std::printf("(the library's code linked into the bench, after warm-up, calling thread only)\n");

    std::printf("\n%-*s %8s %10s %8s   %s\n", nameWidth, "status calls/s, threads", "library",
                "baseline", "ratio", "failed");
    for (const ThroughputFigure& figure : results.throughput) {
        std::printf("%-*d %8.0f %10.0f %8.3f   %d / %d\n", nameWidth, figure.library.threads,
                    figure.library.callsPerSecond(), figure.baseline.callsPerSecond(),
                    figure.library.callsPerSecond() / figure.baseline.callsPerSecond(),
                    figure.library.failures, figure.baseline.failures);
    }
    std::printf("(%d calls a side for each count, in blocks ABBA ABBA, A the library)\n",
                results.pairs);

    std::printf("\n%-*s %8s %8s %8s %7s %9s\n", nameWidth, "no service, ms", "wall", "CPU",
                "CPU/wall", "result", "attempts");
    for (const WaitFigure& figure : results.waits) {
        printWait(figure);
    }
    std::printf("(median of %zu calls through the DLL; CPU: user + kernel of the calling thread\n"
                " only; attempts: pipe calls in one more call of the linked code)\n",
                results.waits.empty() ? std::size_t{0} : results.waits.front().runs.size());

    std::printf("\n%-*s %8s %11s %12s %13s\n", nameWidth, "memory growth, bytes", "calls",
                "private", "bench heap", "library heap");
    for (const MemoryFigure& figure : results.memory) {
        std::printf("%-*s %8d %+11lld %+12lld %+13lld\n", nameWidth, figure.function, figure.calls,
                    figure.privateGrowth, figure.benchBlockGrowth, figure.libraryHeapGrowth);
    }
    std::printf("(after warm-up, through the DLL; bench heap: the bench's own blocks, which hold\n"
                " the service's report lines; library heap: the rest of the C runtime heap)\n");

    std::printf("\n%-*s %8.2f ns a pair\n", nameWidth, "call trace push and pop",
                results.tracePairNs);
}

} // namespace kadrel::bench
