#include "bench/Measure.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

namespace kadrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

// The timed pairs of a comparison are also judged in this many equal blocks.
constexpr int comparisonBlocks = 10;

void timeOne(const Call& call, Timings& into) {
    const auto before = Clock::now();
    const BOOL succeeded = call();
    // The clock (QueryPerformanceCounter) leaves the last-error value alone.
    const auto after = Clock::now();
    if (!succeeded) {
        const DWORD error = ::GetLastError();
        if (into.failures++ == 0) {
            into.firstError = error;
        }
    }
    into.micros.push_back(Micros(after - before).count());
}

double medianOf(std::vector<double>::const_iterator first,
                std::vector<double>::const_iterator last) {
    Timings part;
    part.micros.assign(first, last);
    return part.median();
}

// 100-nanosecond units of a FILETIME, as milliseconds.
double millisOf(const FILETIME& time) {
    const ULONGLONG units =
        (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<double>(units) / 10'000.0;
}

double threadCpuMs() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    ::GetThreadTimes(::GetCurrentThread(), &creation, &exit, &kernel, &user);
    return millisOf(kernel) + millisOf(user);
}

} // namespace

double Timings::percentile(double fraction) const {
    if (micros.empty()) {
        return 0.0;
    }
    std::vector<double> sorted = micros;
    std::sort(sorted.begin(), sorted.end());
    const double position = fraction * static_cast<double>(sorted.size() - 1);
    const std::size_t below = static_cast<std::size_t>(std::floor(position));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    const double weight = position - static_cast<double>(below);
    return sorted[below] * (1.0 - weight) + sorted[above] * weight;
}

Comparison compareInterleaved(int pairs, int warmUp, const Call& library, const Call& baseline) {
    for (int i = 0; i < warmUp; ++i) {
        library();
        baseline();
    }
    Comparison result;
    result.library.micros.reserve(static_cast<std::size_t>(pairs));
    result.baseline.micros.reserve(static_cast<std::size_t>(pairs));
    for (int i = 0; i < pairs; ++i) {
        if (i % 2 == 0) {
            timeOne(library, result.library);
            timeOne(baseline, result.baseline);
        } else {
            timeOne(baseline, result.baseline);
            timeOne(library, result.library);
        }
    }

    const std::size_t blockSize = static_cast<std::size_t>(pairs / comparisonBlocks);
    if (blockSize >= 2) {
        const auto& a = result.library.micros;
        const auto& b = result.baseline.micros;
        for (std::size_t start = 0; start + blockSize <= a.size(); start += blockSize) {
            const auto from = static_cast<std::ptrdiff_t>(start);
            const auto to = static_cast<std::ptrdiff_t>(start + blockSize);
            result.blockRatios.push_back(medianOf(a.begin() + from, a.begin() + to) /
                                         medianOf(b.begin() + from, b.begin() + to));
        }
    }
    return result;
}

Throughput throughput(int threads, int callsPerThread, const Call& call) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<int> waiting{0};
    std::vector<int> failures(static_cast<std::size_t>(threads), 0);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            ++waiting;
            released.wait();
            for (int i = 0; i < callsPerThread; ++i) {
                failures[static_cast<std::size_t>(t)] += call() ? 0 : 1;
            }
        });
    }
    // The clock starts only once every thread is running, so that thread
    // start-up is not counted as call time.
    while (waiting.load() < threads) {
        std::this_thread::yield();
    }
    const auto start = Clock::now();
    release.set_value();
    for (std::thread& caller : callers) {
        caller.join();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    int failed = 0;
    for (const int each : failures) {
        failed += each;
    }
    return {threads, static_cast<long>(threads) * callsPerThread, seconds, failed};
}

WaitCost waitCost(const Call& call) {
    const double cpuBefore = threadCpuMs();
    const auto before = Clock::now();
    const com::VornDelvarine::protocol::CallOutcome outcome = tools::observeCall(call);
    const auto after = Clock::now();
    const double cpuAfter = threadCpuMs();
    return {std::chrono::duration<double, std::milli>(after - before).count(), cpuAfter - cpuBefore,
            outcome};
}

} // namespace kadrel::bench
