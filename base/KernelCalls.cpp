#include "base/KernelCalls.h"

namespace com::VornDelvarine {

KernelCalls kernelCallTable{
    &::CallNamedPipeW, &::CreateSemaphoreW, &::WaitForSingleObject, &::CloseHandle,
    &::GetTickCount,   &::FormatMessageW,   &::LocalFree,
};

} // namespace com::VornDelvarine
