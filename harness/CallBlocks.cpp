#include "harness/CallBlocks.h"

#include "harness/HeapProbe.h"
#include "harness/ObjectHeapProbe.h"

#include <array>

namespace kadrel::test {
namespace {

// The blocks of one call, written only by the one thread that is recorded:
// both probes tell only the thread that set their observer.
struct Recording {
    std::array<Allocation, 64> made{};
    std::size_t count = 0;
    std::size_t freed = 0;
    bool overflowed = false;
};

Recording recording;

void note(HeapPath path, std::size_t size) noexcept {
    if (recording.count < recording.made.size()) {
        recording.made[recording.count++] = {path, size};
    } else {
        recording.overflowed = true;
    }
}

void noteObject(std::size_t size) noexcept {
    note(HeapPath::objectHeap, size);
}

void noteOperatorNew(std::size_t size) noexcept {
    note(HeapPath::operatorNew, size);
}

void noteFreed() noexcept {
    ++recording.freed;
}

} // namespace

const char* nameOf(HeapPath path) noexcept {
    return path == HeapPath::objectHeap ? "object heap" : "operator new";
}

CallAllocations allocationsDuring(const std::function<void()>& call) {
    recording = Recording{};
    {
        const ObjectHeapProbe objects;
        const ObjectHeapProbe::ScopedObserver objectBlocks({&noteObject, &noteFreed});
        const ScopedHeapObserver operatorNewBlocks({&noteOperatorNew, &noteFreed});
        call();
    }
    // Copied out only now: the result's own blocks are not the call's.
    CallAllocations result;
    result.made.assign(recording.made.begin(), recording.made.begin() + recording.count);
    result.freed = recording.freed;
    result.overflowed = recording.overflowed;
    return result;
}

} // namespace kadrel::test
