#pragma once

#include "bench/AllocationCount.h"
#include "bench/Footprint.h"
#include "bench/Measure.h"
#include "bench/OwnCost.h"
#include "protocol/CallOutcome.h"
#include "tools/common/ObservedCall.h"

#include <vector>

namespace kadrel::bench {

// The targets printed beside the figures.
constexpr double statusRatioTarget = 1.05;
constexpr double uploadRatioTarget = 1.02;

struct AllocationFigure {
    const char* function;
    std::size_t needed;                                // the blocks this call cannot do without
    com::VornDelvarine::protocol::CallOutcome outcome; // of the counted call
    CallAllocations counted;
    std::vector<ExplainedAllocation> explained;
};

struct ThroughputFigure {
    Throughput library;
    Throughput baseline;
};

struct WaitFigure {
    const char* function;
    std::vector<WaitCost> runs;
    long pipeAttempts; // in one more call of the linked code
};

struct MemoryFigure {
    const char* function;
    int calls;
    long long privateGrowth;
    long long benchBlockGrowth;  // the bench's own operator new blocks
    long long libraryHeapGrowth; // runtime heap bytes that are not the bench's own
};

// Everything one run measured, printed together at the end.
struct Results {
    int pairs = 0;
    int warmUp = 0;
    unsigned processors = 0;
    Comparison status;
    Comparison upload;
    OwnCost ownCost;
    std::vector<AllocationFigure> allocations;
    std::vector<ThroughputFigure> throughput;
    std::vector<WaitFigure> waits;
    std::vector<MemoryFigure> memory;
    double tracePairNs = 0.0;
    std::vector<FootprintFigure> footprint;
};

void printTable(const Results& results);

} // namespace kadrel::bench
