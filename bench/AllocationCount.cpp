#include "bench/AllocationCount.h"

#include "core/ObjectHeap.h"

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace kadrel::bench {
namespace {

// The blocks of one call. Constant-initialised, so that it is usable from the
// first operator new of the program's start-up on; written only by the one
// thread that is being recorded, so nothing but the thread id is atomic.
struct Recording {
    std::atomic<DWORD> thread{0}; // 0: nobody is recorded (no thread has id 0)
    std::array<Allocation, 64> made{};
    std::size_t count = 0;
    std::size_t freed = 0;
    bool overflowed = false;
};

Recording recording;

// The bytes of this program's own operator new blocks that are not yet freed,
// on all threads, as the heap counts them (_msize), so that they can be told
// apart from the blocks of kadrel.dll in a walk of the shared C runtime heap.
std::atomic<long long> liveBytes{0};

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

// Sets the object heap to the counting functions and this thread as the one
// recorded, for the life of the object; whatever the call does, both are put
// back.
class RecordingScope {
public:
    RecordingScope() noexcept : savedHeap_(com::VornDelvarine::objectHeap()) {
        recording.count = 0;
        recording.freed = 0;
        recording.overflowed = false;
        com::VornDelvarine::objectHeap() = {&objectAllocate, &objectFree};
        recording.thread.store(::GetCurrentThreadId(), std::memory_order_relaxed);
    }
    RecordingScope(const RecordingScope&) = delete;
    RecordingScope& operator=(const RecordingScope&) = delete;
    ~RecordingScope() {
        recording.thread.store(0, std::memory_order_relaxed);
        com::VornDelvarine::objectHeap() = savedHeap_;
    }

private:
    com::VornDelvarine::ObjectHeap savedHeap_;
};

void* allocateOrNull(std::size_t size) noexcept {
    // operator new(0) must still give a unique block.
    void* const block = std::malloc(size == 0 ? 1 : size);
    if (block != nullptr) {
        liveBytes.fetch_add(static_cast<long long>(::_msize(block)), std::memory_order_relaxed);
        noteAllocation(HeapPath::operatorNew, size);
    }
    return block;
}

void* allocateOrThrow(std::size_t size) {
    if (void* const block = allocateOrNull(size); block != nullptr) {
        return block;
    }
    throw std::bad_alloc();
}

void* allocateAlignedOrNull(std::size_t size, std::align_val_t alignment) noexcept {
    void* const block =
        ::_aligned_malloc(size == 0 ? 1 : size, static_cast<std::size_t>(alignment));
    if (block != nullptr) {
        noteAllocation(HeapPath::operatorNew, size);
    }
    return block;
}

void* allocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
    if (void* const block = allocateAlignedOrNull(size, alignment); block != nullptr) {
        return block;
    }
    throw std::bad_alloc();
}

void release(void* block) noexcept {
    if (block == nullptr) {
        return;
    }
    liveBytes.fetch_sub(static_cast<long long>(::_msize(block)), std::memory_order_relaxed);
    noteFree(block);
    std::free(block);
}

void releaseAligned(void* block) noexcept {
    noteFree(block);
    ::_aligned_free(block);
}

} // namespace

const char* nameOf(HeapPath path) noexcept {
    return path == HeapPath::objectHeap ? "object heap" : "operator new";
}

long long liveOperatorNewBytes() noexcept {
    return liveBytes.load(std::memory_order_relaxed);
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

// The program's global operator new and delete, every form, so that each C++
// heap block of the library's linked code passes through the recording above.
// Plain and sized forms use malloc, aligned forms _aligned_malloc: each pair
// frees with its own allocator. Nothing here asks for over-aligned blocks,
// so the aligned forms are left out of the live byte count.

void* operator new(std::size_t size) {
    return kadrel::bench::allocateOrThrow(size);
}
void* operator new[](std::size_t size) {
    return kadrel::bench::allocateOrThrow(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return kadrel::bench::allocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return kadrel::bench::allocateOrNull(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return kadrel::bench::allocateAlignedOrThrow(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return kadrel::bench::allocateAlignedOrThrow(size, alignment);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return kadrel::bench::allocateAlignedOrNull(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return kadrel::bench::allocateAlignedOrNull(size, alignment);
}

void operator delete(void* block) noexcept {
    kadrel::bench::release(block);
}
void operator delete[](void* block) noexcept {
    kadrel::bench::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
    kadrel::bench::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    kadrel::bench::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    kadrel::bench::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    kadrel::bench::release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
    kadrel::bench::releaseAligned(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    kadrel::bench::releaseAligned(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
    kadrel::bench::releaseAligned(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
    kadrel::bench::releaseAligned(block);
}
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    kadrel::bench::releaseAligned(block);
}
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept {
    kadrel::bench::releaseAligned(block);
}
