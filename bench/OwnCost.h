#pragma once

#include "bench/Measure.h"

#include <cstddef>
#include <vector>

namespace kadrel::bench {

// The targets printed beside the own-cost ratios (library / bare sequence).
constexpr double statusOwnCostTarget = 1.25;
constexpr double uploadOwnCostTarget = 1.10;
// The target of a status query that fails before the exchange: its time over
// that of one C++ throw and catch of a std::runtime_error in the same run.
constexpr double failureOwnCostTarget = 2.5;

// One side timed against another in the same run, both over instant fakes.
struct OwnCostFigure {
    const char* function; // the library's function, side A
    // A as library, B (a bare sequence or the wide twin) as baseline: the
    // microseconds of one call, one figure per sample.
    Comparison timings;
    std::size_t blocks; // heap blocks of one call of A
    std::size_t againstBlocks;
    double target; // for the ratio A / B; 0 when there is none
};

// A status query that fails before the exchange, over instant fakes that
// fail at once, beside the same fake calls by hand (both report 0 and
// ERROR_ACCESS_DENIED), with the structured exceptions that one call of
// each raises.
struct FailureFigure {
    const char* failure;
    Timings library; // the microseconds of one call, one figure per sample
    Timings bare;
    double libraryRaises; // per call
    double bareRaises;
};

// What the library's own code costs per call with the system calls taken
// out: each exported function's code, linked into the bench, runs over
// instant fakes of its kernel and spooler calls, beside a hand-written
// sequence of the same fake calls that makes only the heap blocks the design
// needs, and each narrow form beside its wide twin.
struct OwnCost {
    int samples = 0;        // timed samples a side
    int callsPerSample = 0; // calls in one timed sample
    std::vector<OwnCostFigure> versusBare;
    std::vector<OwnCostFigure> narrowVersusWide;
    // Failing status queries, and the yardstick timed in turn with them: one
    // throw of a std::runtime_error caught one frame up.
    int failureSamples = 0;
    int failureCallsPerSample = 0;
    std::vector<FailureFigure> failures;
    Timings throwAndCatch;
    double throwAndCatchRaises = 0.0;
    // One heap block made and freed, on the framework's object heap and
    // through operator new (in the bench, through its heap probe).
    std::size_t heapBlockSize = 0;
    double objectHeapBlockNs = 0.0;
    double operatorNewBlockNs = 0.0;
};

// The library's call tables hold the fakes only while this runs. Throws
// std::runtime_error when any call of either side does not take the path it
// is timed for (result 1, last error 0 and the record filled; for a failure
// result 0, ERROR_ACCESS_DENIED and the record untouched), since the figures
// would then time something else.
OwnCost measureOwnCost();

void printOwnCost(const OwnCost& cost);

// The line that ends `kadrel-bench --own-cost` when every call succeeded.
constexpr char ownCostSucceeded[] = "kadrel-bench: every call of the own-cost table succeeded";

} // namespace kadrel::bench
