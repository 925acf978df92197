#include "core/KernelCalls.h"

namespace com::VornDelvarine {

KernelCalls& kernelCalls() noexcept {
    static KernelCalls calls{
        &::CallNamedPipeW, &::CreateSemaphoreW, &::WaitForSingleObject, &::CloseHandle,
        &::GetTickCount,   &::FormatMessageW,   &::LocalFree,
    };
    return calls;
}

} // namespace com::VornDelvarine
