/*
 * Counts three resources of the running process by asking Windows directly: free TLS slots, heap
 * bytes in use and threads. Each function takes a fresh count and keeps nothing between calls, so
 * a leak shows as the difference between a call before and a call after the work under test. A
 * system call that fails where a count would be meaningless ends in a std::runtime_error with the
 * last error.
 */
#include "tests/e2e/support/ProcessResources.h"

#include "tools/common/Handle.h"

#include <windows.h>

#include <tlhelp32.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace com::VornDelvarine::test {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed, error " +
                             std::to_string(::GetLastError()));
}

// Holds the heap's lock for the whole walk, so that blocks cannot change under it. Nothing in
// between may throw, or the heap would stay locked.
std::size_t bytesInUse(HANDLE heap) {
    if (!::HeapLock(heap)) {
        fail("HeapLock");
    }
    std::size_t inUse = 0;
    // The zeroed entry, with its null lpData, is what makes HeapWalk start at the first block.
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
            inUse += entry.cbData;
        }
    }
    // HeapWalk also returns FALSE at the normal end, told apart only by ERROR_NO_MORE_ITEMS. The
    // code is saved before HeapUnlock can replace it and is put back for fail() to report.
    const DWORD error = ::GetLastError();
    ::HeapUnlock(heap);
    if (error != ERROR_NO_MORE_ITEMS) {
        ::SetLastError(error);
        fail("HeapWalk");
    }
    return inUse;
}

} // namespace

std::size_t freeTlsSlots() {
    // The slots must be remembered, since each has to be freed by its index. Until then the
    // process has none left, and a TlsAlloc on another thread would fail.
    std::vector<DWORD> taken;
    for (DWORD slot = ::TlsAlloc(); slot != TLS_OUT_OF_INDEXES; slot = ::TlsAlloc()) {
        taken.push_back(slot);
    }
    for (const DWORD slot : taken) {
        ::TlsFree(slot);
    }
    return taken.size();
}

std::size_t heapBytesInUse() {
    std::vector<HANDLE> heaps(16);
    for (;;) {
        const DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
        if (count == 0) {
            fail("GetProcessHeaps");
        }
        // A count above the buffer's size is the size needed, not a filled list. With 20 heaps the
        // first round gets 20 > 16 and grows the buffer, and the second fills it. The loop allows
        // for heaps added in between.
        if (count <= heaps.size()) {
            heaps.resize(count);
            break;
        }
        heaps.resize(count);
    }
    std::size_t inUse = 0;
    for (const HANDLE heap : heaps) {
        inUse += bytesInUse(heap);
    }
    return inUse;
}

std::size_t threadCount() {
    // The snapshot's failure value is INVALID_HANDLE_VALUE, not null.
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        fail("CreateToolhelp32Snapshot");
    }
    // Closes the snapshot on every way out.
    const kadrel::tools::Handle owner(snapshot);
    const DWORD self = ::GetCurrentProcessId();
    std::size_t count = 0;
    THREADENTRY32 entry{};
    // Thread32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        // A thread snapshot covers the whole system whatever process id is passed, so the threads
        // of other processes are filtered out here. The calling thread is counted.
        if (entry.th32OwnerProcessID == self) {
            ++count;
        }
    }
    return count;
}

} // namespace com::VornDelvarine::test
