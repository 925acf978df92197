#include "tests/support/ProcessResources.h"

#include "base/UniqueHandle.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace kadrel::test {
namespace {

[[noreturn]] void fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed, error " +
                             std::to_string(::GetLastError()));
}

std::size_t bytesInUse(HANDLE heap) {
    if (!::HeapLock(heap)) {
        fail("HeapLock");
    }
    std::size_t inUse = 0;
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heap, &entry)) {
        if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
            inUse += entry.cbData;
        }
    }
    const DWORD error = ::GetLastError();
    ::HeapUnlock(heap);
    if (error != ERROR_NO_MORE_ITEMS) {
        ::SetLastError(error);
        fail("HeapWalk");
    }
    return inUse;
}

// The class of NtQueryInformationThread that gives the address at which a
// thread started; not every SDK's winternl.h names it.
constexpr auto threadStartAddress = static_cast<THREADINFOCLASS>(9);

// Calls `visit` with the id of each thread of this process.
template <class Visit>
void forEachThread(Visit visit) {
    // The snapshot's failure value is INVALID_HANDLE_VALUE, not null.
    const HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        fail("CreateToolhelp32Snapshot");
    }
    const com::VornDelvarine::UniqueHandle owner(snapshot);
    const DWORD self = ::GetCurrentProcessId();
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot, &entry); more;
         more = ::Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == self) {
            visit(entry.th32ThreadID);
        }
    }
}

// A function of ntdll.dll, which every process has loaded, looked up at run
// time: not every toolchain comes with an import library for it.
template <class Function>
Function ntdllFunction(const char* name) {
    const FARPROC address = ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), name);
    if (address == nullptr) {
        fail(name);
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

} // namespace

std::size_t freeTlsSlots() {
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
    std::size_t count = 0;
    forEachThread([&](DWORD) { ++count; });
    return count;
}

std::size_t threadsStartedIn(HMODULE module) {
    MODULEINFO image{};
    if (!::GetModuleInformation(::GetCurrentProcess(), module, &image, sizeof(image))) {
        fail("GetModuleInformation");
    }
    const auto first = reinterpret_cast<std::uintptr_t>(image.lpBaseOfDll);
    const std::uintptr_t end = first + image.SizeOfImage;
    const auto queryThread =
        ntdllFunction<decltype(&::NtQueryInformationThread)>("NtQueryInformationThread");
    std::size_t count = 0;
    forEachThread([&](DWORD id) {
        const com::VornDelvarine::UniqueHandle thread(
            ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, id));
        if (!thread) {
            return; // ended since the snapshot
        }
        void* start = nullptr;
        const NTSTATUS status =
            queryThread(thread.get(), threadStartAddress, &start, sizeof(start), nullptr);
        if (status != 0) {
            throw std::runtime_error("NtQueryInformationThread failed, status " +
                                     std::to_string(static_cast<unsigned long>(status)));
        }
        const auto address = reinterpret_cast<std::uintptr_t>(start);
        count += address >= first && address < end ? 1 : 0;
    });
    return count;
}

} // namespace kadrel::test
