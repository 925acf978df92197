// A host that loads kadrel.dll for each job, uses it and unloads it again,
// without end. This program must be the only one in its process to load the
// DLL, so it has a test program of its own.
#include "harness/KadrelLibrary.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "tests/support/ProcessResources.h"
#include "tests/support/ServiceTexts.h"
#include "tests/support/PoisonedRecord.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <string>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;
using kadrel::tools::observeCall;

constexpr int cycles = 3000;
// Cycles before the heap and thread baseline: the system's own DLLs (the
// spooler's client, the pipe and RPC machinery) set up their state for the
// process on first use, once.
constexpr int warmUpCycles = 20;
// Threads that the system may start in the process and end again on its
// own: Windows' thread pool, which its loader and RPC runtime use, keeps
// workers for a while after their work is done. Under Wine the count has
// stayed exactly as it was. A DLL that leaves a thread behind in every
// cycle, or in one of every hundred, goes past it many times over.
constexpr long long threadSlack = 4;
// Far below one block per cycle: a leak of anything at all in each cycle
// would exceed it many times over.
constexpr std::size_t heapSlackBytes = 2048;
constexpr int slotCheckInterval = 100;

class LoadCycle {
public:
    LoadCycle() : module_(::LoadLibraryW(kadrelPath().c_str())) {
        if (module_ == nullptr) {
            ADD_FAILURE() << "LoadLibraryW failed, error " << ::GetLastError();
        }
    }
    LoadCycle(const LoadCycle&) = delete;
    LoadCycle& operator=(const LoadCycle&) = delete;
    ~LoadCycle() {
        if (module_ != nullptr) {
            EXPECT_TRUE(::FreeLibrary(module_)) << ::GetLastError();
        }
    }

    KadrelLibrary functions() const { return functionsOf(module_); }

private:
    HMODULE module_;
};

class LoadAndUnload : public ::testing::Test {
protected:
    // Each of the four functions once. Every cycle makes a status query
    // throw inside the library (an unknown printer) and refuses an upload;
    // one cycle in five takes the succeeding path of the wide or the narrow
    // functions instead, through the spooler, the semaphore and both pipes.
    void runCycle(int cycle) {
        const LoadCycle loaded;
        const KadrelLibrary kadrel = loaded.functions();
        const bool wideSucceeds = cycle % 10 == 0;
        const bool narrowSucceeds = cycle % 10 == 5;
        PrinterStatusRecord record = poisonedRecord();

        const CallOutcome wideStatus = observeCall([&] {
            return kadrel.getVornPrinterStatusW(
                (wideSucceeds ? printer_.name() : unknownPrinter_).c_str(), &record);
        });
        const CallOutcome narrowStatus = observeCall([&] {
            return kadrel.getVornPrinterStatusA(
                (narrowSucceeds ? printerNarrow_ : unknownNarrow_).c_str(), &record);
        });
        // Refused before any wait: a port name that would leave the pipe
        // namespace, and a NULL one.
        const CallOutcome wideUpload = observeCall([&] {
            return kadrel.setUploadFileW(wideSucceeds ? port_.c_str() : L"x\\..\\y", L"f", L"p");
        });
        const CallOutcome narrowUpload = observeCall([&] {
            return kadrel.setUploadFileA(narrowSucceeds ? portNarrow_.c_str() : nullptr, "f", "p");
        });

        const CallOutcome succeeded{TRUE, 0};
        const CallOutcome unknown{FALSE, ERROR_ACCESS_DENIED};
        const CallOutcome refusedName{FALSE, ERROR_INVALID_NAME};
        const CallOutcome nullPort{FALSE, ERROR_INVALID_PARAMETER};
        ASSERT_EQ(wideStatus, wideSucceeds ? succeeded : unknown) << "cycle " << cycle;
        ASSERT_EQ(narrowStatus, narrowSucceeds ? succeeded : unknown) << "cycle " << cycle;
        ASSERT_EQ(wideUpload, wideSucceeds ? succeeded : refusedName) << "cycle " << cycle;
        ASSERT_EQ(narrowUpload, narrowSucceeds ? succeeded : nullPort) << "cycle " << cycle;
        if (wideSucceeds || narrowSucceeds) {
            ASSERT_EQ(record.value3, 7u) << "cycle " << cycle;
        }
    }

    const std::wstring port_ = uniqueName(L"cycle-port");
    const std::string portNarrow_ = ascii(port_);
    const TestPrinter printer_{uniqueName(L"cycle-printer"), port_};
    const std::string printerNarrow_ = ascii(printer_.name());
    const std::wstring unknownPrinter_ = uniqueName(L"no-such-printer");
    const std::string unknownNarrow_ = ascii(unknownPrinter_);
    ServiceProcess service_{{L"--port", port_, L"--status-reply", L"fields:value3=7"},
                            ServiceProcess::Lines::droppedAfterReady};
};

TEST_F(LoadAndUnload, ThousandsOfCyclesLeaveTlsSlotsHeapAndThreadsAsTheyWere) {
    ASSERT_EQ(::GetModuleHandleW(L"kadrel.dll"), nullptr) << "loaded before the test";
    const std::size_t slotsBefore = freeTlsSlots();
    const auto slotsLost = [&] {
        return static_cast<long long>(slotsBefore) - static_cast<long long>(freeTlsSlots());
    };

    for (int cycle = 0; cycle < warmUpCycles; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(runCycle(cycle));
    }
    const std::size_t heapBefore = heapBytesInUse();
    const std::size_t threadsBefore = threadCount();
    const auto threadsAdded = [&] {
        return static_cast<long long>(threadCount()) - static_cast<long long>(threadsBefore);
    };

    // The DLL pins itself on its first load, so that the C++ runtime's one
    // slot is taken once per process, not once per load. Checked as the
    // cycles go, with the threads: a process out of slots or threads no
    // longer fails cleanly.
    for (int cycle = warmUpCycles; cycle < warmUpCycles + cycles; ++cycle) {
        ASSERT_NO_FATAL_FAILURE(runCycle(cycle));
        if (cycle % slotCheckInterval == 0) {
            ASSERT_LE(slotsLost(), 1) << "TLS slots lost by cycle " << cycle;
            ASSERT_LE(threadsAdded(), threadSlack) << "threads added by cycle " << cycle;
        }
    }
    EXPECT_LE(slotsLost(), 1);
    const std::size_t heapAfter = heapBytesInUse();
    EXPECT_LE(heapAfter, heapBefore + heapSlackBytes)
        << "the heap grew by " << heapAfter - heapBefore << " bytes over " << cycles << " cycles";
    EXPECT_LE(threadsAdded(), threadSlack) << "threads added over " << cycles << " cycles";
    const HMODULE module = ::GetModuleHandleW(L"kadrel.dll");
    ASSERT_NE(module, nullptr) << "unloaded, not pinned";
    // The library starts no thread. None that started in its code may be
    // running, not even one that only the first load started, which the
    // count after the warm-up would not show.
    EXPECT_EQ(threadsStartedIn(module), 0u) << "threads that started in kadrel.dll are running";
}

} // namespace
} // namespace kadrel::test
