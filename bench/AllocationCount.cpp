#include "bench/AllocationCount.h"

#include "harness/CallTableOverride.h"
#include "harness/HeapProbe.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>

namespace kadrel::bench {
namespace {

// The blocks of one call, written only by the one thread that is being
// recorded, so nothing but the thread id is atomic. The object heap is the
// whole process's, hence the thread test.
struct Recording {
    std::atomic<DWORD> thread{0}; // 0: nobody is recorded (no thread has id 0)
    std::array<Allocation, 64> made{};
    std::size_t count = 0;
    std::size_t freed = 0;
    bool overflowed = false;
};

Recording recording;

bool recordingThisThread() noexcept {
    return recording.thread.load(std::memory_order_relaxed) == ::GetCurrentThreadId();
}

void noteAllocation(HeapPath path, std::size_t size) noexcept {
    if (!recordingThisThread()) {
        return;
    }
    if (recording.count < recording.made.size()) {
        recording.made[recording.count++] = {path, size};
    } else {
        recording.overflowed = true;
    }
}

void noteFree(void* block) noexcept {
    if (block != nullptr && recordingThisThread()) {
        ++recording.freed;
    }
}

void* objectAllocate(std::size_t size) {
    void* const block = std::malloc(size);
    if (block != nullptr) {
        noteAllocation(HeapPath::objectHeap, size);
    }
    return block;
}

void objectFree(void* block) {
    noteFree(block);
    std::free(block);
}

// The heap probe reports only this thread's operator new blocks, and only
// while the recording's observer is set.
void noteOperatorNew(std::size_t size) noexcept {
    noteAllocation(HeapPath::operatorNew, size);
}

void noteFreed() noexcept {
    ++recording.freed;
}

// Sets the object heap to the counting functions and this thread as the one
// recorded, for the life of the object; whatever the call does, both are put
// back. The heap probe tells of this thread's operator new blocks.
class RecordingScope {
public:
    RecordingScope() noexcept : operatorNew_({&noteOperatorNew, &noteFreed}) {
        recording.count = 0;
        recording.freed = 0;
        recording.overflowed = false;
        objectHeap_.calls() = {&objectAllocate, &objectFree};
        recording.thread.store(::GetCurrentThreadId(), std::memory_order_relaxed);
    }
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;
    ~RecordingScope() { recording.thread.store(0, std::memory_order_relaxed); }

private:
    com::VornDelvarine::test::ObjectHeapOverride objectHeap_;
    com::VornDelvarine::test::ScopedHeapObserver operatorNew_;
};

} // namespace

const char* nameOf(HeapPath path) noexcept {
    return path == HeapPath::objectHeap ? "object heap" : "operator new";
}

CallAllocations allocationsDuring(const std::function<void()>& call) {
    {
        const RecordingScope scope;
        call();
    }
    // Copied out only now: the result's own blocks are not the call's.
    CallAllocations result;
    result.made.assign(recording.made.begin(), recording.made.begin() + recording.count);
    result.freed = recording.freed;
    result.overflowed = recording.overflowed;
    return result;
}

std::vector<ExplainedAllocation> explain(const std::vector<Allocation>& made,
                                         std::vector<ExpectedAllocation> expected) {
    std::vector<bool> used(expected.size(), false);
    std::vector<ExplainedAllocation> explained;
    for (const Allocation& allocation : made) {
        ExplainedAllocation entry{allocation, "unexplained", false};
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (!used[i] && expected[i].path == allocation.path &&
                expected[i].size == allocation.size) {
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
