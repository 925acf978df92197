#include "bench/AllocationCount.h"

#include <utility>

namespace kadrel::bench {

std::vector<ExplainedAllocation> explain(const std::vector<Allocation>& made,
                                         std::vector<ExpectedAllocation> expected) {
    std::vector<bool> used(expected.size(), false);
    std::vector<ExplainedAllocation> explained;
    for (const Allocation& allocation : made) {
        ExplainedAllocation entry{allocation, "unexplained", false};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!used[i] && expected[i].path == allocation.path &&
                (!expected[i].size || *expected[i].size == allocation.size)) {
                used[i] = true;
                entry.reason = expected[i].reason;
                entry.explained = true;
                break;
            }
        }
        explained.push_back(std::move(entry));
    }
    return explained;
}

} // namespace kadrel::bench
