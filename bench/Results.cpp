/*
 * Prints the figures of one finished run to standard output as a series of fixed-width tables.
 * printTable walks a Results from top to bottom, and the helpers in the unnamed namespace each
 * turn one figure into its rows or into the text of a column. Medians and ratios are worked out
 * from the stored samples at the moment of printing. A heading and its rows use separate format
 * strings with matching widths, so a column changed in one must be changed in the other.
 */
#include "bench/Results.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

namespace kadrel::bench {
namespace {

// Every line starts with a name column this wide.
constexpr int nameWidth = 24;

// The total is the number of stored samples. With 2 failures among 500 samples and a first error
// of 5 the text is "2 of 500 (the first: result 0, last error 5)"; without failures it stops at "0
// of 500".
std::string failedText(const Timings& timings) {
    std::string text =
        std::to_string(timings.failures) + " of " + std::to_string(timings.micros.size());
    if (timings.failures > 0) {
        // A failed call returns 0 (FALSE): its last error tells why.
        text += " (the first: result 0, last error " + std::to_string(timings.firstError) + ")";
    }
    return text;
}

// The ratio is the library's median divided by the baseline's, not the median of the ratios of
// single pairs: 105.0 against 100.0 gives 1.050. The target is printed beside it and not compared
// with it.
void printComparison(const char* function, const Comparison& comparison, double target) {
    const Timings& a = comparison.library;
    const Timings& b = comparison.baseline;
    std::printf("%-*s %-7s %11.1f %12.1f %8.3f   at most %.2f\n", nameWidth, function, "median",
                a.median(), b.median(), a.median() / b.median(), target);
    std::printf("%-*s %-7s %11.1f %12.1f %8.3f\n", nameWidth, "", "p90", a.p90(), b.p90(),
                a.p90() / b.p90());
    // Without blocks there is no smallest or largest ratio to dereference, and the pairs per block
    // would be a division by zero. That division is on integers: 2000 samples in 20 blocks print
    // as 100, and a remainder is dropped.
    if (!comparison.blockRatios.empty()) {
        const auto [low, high] =
            std::minmax_element(comparison.blockRatios.begin(), comparison.blockRatios.end());
        std::printf("%-*s median ratio in %zu blocks of %zu pairs: %.3f to %.3f\n", nameWidth, "",
                    comparison.blockRatios.size(), a.micros.size() / comparison.blockRatios.size(),
                    *low, *high);
    }
    std::printf("%-*s failed calls: library %s, baseline %s\n", nameWidth, "",
                failedText(a).c_str(), failedText(b).c_str());
}

// The blocks of a call are listed below its line, under a heading of their own.
constexpr char blockLine[] = "    %-13s %8s  %s\n";

void printAllocations(const AllocationFigure& figure) {
    std::printf("%-*s %8zu %8zu %12zu%s\n", nameWidth, figure.function, figure.counted.made.size(),
                figure.needed, figure.counted.freed,
                figure.counted.overflowed ? "   (more than recorded: count too low)" : "");
    if (!figure.outcome.result) {
        std::printf("    the counted call failed: result 0, last error %lu\n",
                    figure.outcome.lastError);
    }
    // blockLine takes text in all three columns so that the table's heading can use it too; that
    // is why the size is turned into a string first.
    for (const ExplainedAllocation& each : figure.explained) {
        std::printf(blockLine, nameOf(each.allocation.path),
                    std::to_string(each.allocation.size).c_str(), each.reason.c_str());
    }
}

// The result and last error of the timed calls, or "mixed" for both when
// they did not all end alike.
std::pair<std::string, std::string> outcomeTexts(const WaitFigure& figure) {
    // Needs at least one run, since front() of an empty vector is undefined. The first run is the
    // yardstick, and a single run that differs from it makes both texts "mixed".
    const WaitCost& first = figure.runs.front();
    for (const WaitCost& run : figure.runs) {
        if (run.outcome != first.outcome) {
            return {"mixed", "mixed"};
        }
    }
    return {std::to_string(first.outcome.result), std::to_string(first.outcome.lastError)};
}

// Copies one member of each run, chosen by a pointer to member, into a Timings to reuse its
// median. The unit passes through unchanged, so milliseconds stay milliseconds despite the name
// micros.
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
    const auto [result, error] = outcomeTexts(figure);
    // The share divides two separate medians, which may come from different runs: 50 ms of CPU in
    // 1000 ms of wall time prints as 5%. The percent sign takes the ninth character of the
    // heading's column.
    std::printf("%-*s %8.0f %8.0f %8.0f%% %7s %11s %14ld\n", nameWidth, figure.function, wall, cpu,
                100.0 * cpu / wall, result.c_str(), error.c_str(), figure.pipeAttempts);
}

std::string threadsText(int threads) {
    return std::to_string(threads) + (threads == 1 ? " thread" : " threads");
}

} // namespace

void printTable(const Results& results) {
    std::printf("\nkadrel-bench: %d timed pairs of calls after %d warm-up pairs, %u processors\n",
                results.pairs, results.warmUp, results.processors);
    std::printf("ports: one served by the stand-in service kadrel-service for every figure but\n"
                "the no-service ones, which use one that no service serves\n\n");

    std::printf("%-*s %-7s %11s %12s %8s   %s\n", nameWidth, "time per call", "figure",
                "library us", "baseline us", "ratio", "target");
    printComparison("GetVornPrinterStatusW", results.status, statusRatioTarget);
    printComparison("SetUploadFileW", results.upload, uploadRatioTarget);
    std::printf("(us: microseconds; library: through kadrel.dll; baseline: the same system calls\n"
                " made directly; ratio: library / baseline; the two take turns, AB BA ...; the\n"
                " targets are for the ratio of the medians)\n");
    printOwnCost(results.ownCost);

    std::printf("\n%-*s %8s %8s %12s\n", nameWidth, "heap blocks in one call", "counted", "needed",
                "freed in it");
    std::printf(blockLine, "heap", "bytes", "what the block is");
    for (const AllocationFigure& figure : results.allocations) {
        printAllocations(figure);
    }
    std::printf("(the library's code linked into the bench, after warm-up, calling thread only;\n"
                " needed: the blocks the call cannot do without, each named below it; wide texts\n"
                " take 2 bytes a character)\n");

    std::printf("\n%-*s %8s %10s %8s %15s %16s\n", nameWidth, "status calls a second", "library",
                "baseline", "ratio", "library failed", "baseline failed");
    // These are rates, so a ratio above 1 favours the library, the reverse of the time table: 900
    // against 1000 calls a second gives 0.900. The library side's thread count names the row for
    // both sides.
    for (const ThroughputFigure& figure : results.throughput) {
        std::printf("%-*s %8.0f %10.0f %8.3f %15d %16d\n", nameWidth,
                    threadsText(figure.library.threads).c_str(), figure.library.callsPerSecond(),
                    figure.baseline.callsPerSecond(),
                    figure.library.callsPerSecond() / figure.baseline.callsPerSecond(),
                    figure.library.failures, figure.baseline.failures);
    }
    std::printf("(%d calls a side for each count of threads calling at once, in blocks ABBA ABBA,\n"
                " A the library; ratio: library / baseline)\n",
                results.pairs);

    std::printf("\n%-*s %8s %8s %9s %7s %11s %14s\n", nameWidth, "no service", "wall ms", "CPU ms",
                "CPU/wall", "result", "last error", "pipe attempts");
    for (const WaitFigure& figure : results.waits) {
        printWait(figure);
    }
    // The count comes from the first figure and stands for every row; with no figures it prints 0
    // rather than reading front() of an empty vector.
    std::printf("(median of %zu calls through the DLL; CPU: user + kernel of the calling thread\n"
                " only; pipe attempts: pipe calls in one more call of the linked code)\n",
                results.waits.empty() ? std::size_t{0} : results.waits.front().runs.size());

    std::printf("\n%-*s %8s %14s %17s %19s\n", nameWidth, "memory growth", "calls", "private bytes",
                "bench heap bytes", "library heap bytes");
    // The plus flag keeps the sign on growth as well as on shrinkage, so 4096 bytes gained print
    // as +4096.
    for (const MemoryFigure& figure : results.memory) {
        std::printf("%-*s %8d %+14lld %+17lld %+19lld\n", nameWidth, figure.function, figure.calls,
                    figure.privateGrowth, figure.benchBlockGrowth, figure.libraryHeapGrowth);
    }
    std::printf("(after warm-up, through the DLL; private: the process's private (commit) bytes;\n"
                " bench heap: the bench's own blocks;\n"
                " library heap: the rest of the C runtime heap)\n");

    std::printf("\n%-*s %8.2f ns a pair\n", nameWidth, "call trace push and pop",
                results.tracePairNs);
    printFootprint(results.footprint);
}

} // namespace kadrel::bench
