#include "bench/LinkedCode.h"

#include "harness/CallTableOverride.h"

#include <atomic>

namespace kadrel::bench {
namespace {

std::atomic<long> pipeAttempts{0};

BOOL WINAPI countedCallNamedPipe(LPCWSTR name, LPVOID request, DWORD requestSize, LPVOID reply,
                                 DWORD replySize, LPDWORD bytesRead, DWORD timeoutMs) {
    pipeAttempts.fetch_add(1, std::memory_order_relaxed);
    return ::CallNamedPipeW(name, request, requestSize, reply, replySize, bytesRead, timeoutMs);
}

} // namespace

const test::KadrelLibrary& linkedLibrary() noexcept {
    // kadrel.h declares these without dllimport here (KADREL_BUILD, from
    // kadrel_static), so the names bind to the linked definitions.
    static const test::KadrelLibrary linked{&::GetVornPrinterStatusW, &::GetVornPrinterStatusA,
                                            &::SetUploadFileW, &::SetUploadFileA};
    return linked;
}

long pipeAttemptsDuring(const std::function<void()>& call) {
    // The library's kernel-call table with the counting pipe call, while the
    // call runs.
    test::KernelCallsOverride counting;
    pipeAttempts = 0;
    counting.calls().callNamedPipe = &countedCallNamedPipe;
    call();
    return pipeAttempts.load();
}

} // namespace kadrel::bench
