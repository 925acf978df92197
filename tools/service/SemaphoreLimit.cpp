#include "tools/service/SemaphoreLimit.h"

#include <winternl.h>

// Exported by ntdll for every version of Windows, but declared in no SDK
// header meant for programs.
extern "C" NTSTATUS NTAPI NtQuerySemaphore(HANDLE semaphore, int informationClass,
                                           void* information, ULONG length, ULONG* returned);

namespace kadrel::tools {
namespace {

// As ntdll lays out its answer for SemaphoreBasicInformation (class 0).
struct SemaphoreBasicInformation {
    LONG currentCount;
    LONG maximumCount;
};
constexpr int semaphoreBasicInformation = 0;

// NT_SUCCESS, which MinGW-w64's winternl.h defines and the Windows SDK's
// does not: a status succeeded unless it is an error or a warning, the two
// kinds with the top bit set.
constexpr bool succeeded(NTSTATUS status) noexcept {
    return status >= 0;
}

} // namespace

std::optional<LONG> maximumCountOf(HANDLE semaphore) noexcept {
    SemaphoreBasicInformation information{};
    const NTSTATUS status = ::NtQuerySemaphore(semaphore, semaphoreBasicInformation, &information,
                                               sizeof(information), nullptr);
    if (!succeeded(status)) {
        ::SetLastError(::RtlNtStatusToDosError(status));
        return std::nullopt;
    }
    return information.maximumCount;
}

} // namespace kadrel::tools
