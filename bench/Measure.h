#pragma once

#include "protocol/CallOutcome.h"
#include "tools/common/ObservedCall.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace kadrel::bench {

// A call under measure: TRUE when it did what it was asked, otherwise FALSE
// with its last-error value set.
using Call = std::function<BOOL()>;

// The times of one kind of call, in microseconds, and the calls that failed.
struct Timings {
    std::vector<double> micros;
    int failures = 0;
    DWORD firstError = 0; // the last-error value of the first failure

    double median() const { return percentile(0.5); }
    double p90() const { return percentile(0.9); }
    // Linear between the two nearest order statistics.
    double percentile(double fraction) const;
};

struct Comparison {
    Timings library;
    Timings baseline;
    // The ratio of the medians in each of several equal blocks of pairs, in
    // run order: how far the whole-run ratio moves with the machine.
    std::vector<double> blockRatios;
};

// `warmUp` calls of each side first, untimed, then `pairs` timed pairs. The
// two sides take turns within each pair and the order flips from one pair to
// the next (AB BA AB ...), so that drift of the machine and any advantage of
// going first or second fall on both sides alike.
Comparison compareInterleaved(int pairs, int warmUp, const Call& library, const Call& baseline);

struct Throughput {
    int threads = 0;
    long calls = 0;
    double seconds = 0.0;
    int failures = 0;

    double callsPerSecond() const {
        return seconds > 0.0 ? static_cast<double>(calls) / seconds : 0.0;
    }
    // Another block of the same kind: its calls, time and failures add up.
    Throughput& operator+=(const Throughput& block) noexcept {
        calls += block.calls;
        seconds += block.seconds;
        failures += block.failures;
        return *this;
    }
};

// `threads` threads released together, `callsPerThread` calls each; the rate
// is all calls over the time from the release until the last thread is done.
Throughput throughput(int threads, int callsPerThread, const Call& call);

// What one call costs while it waits: its wall time and the CPU time of the
// calling thread, user and kernel. Work that other processes do on the
// call's behalf (under Wine, the wineserver's) is not in it.
struct WaitCost {
    double wallMs;
    double threadCpuMs;
    com::VornDelvarine::protocol::CallOutcome outcome;
};

WaitCost waitCost(const Call& call);

} // namespace kadrel::bench
