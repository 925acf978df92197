#pragma once

#include "base/KernelCalls.h"

namespace com::VornDelvarine::client {

struct PipeCallResult {
    bool succeeded;
    DWORD error; // the pipe call's error when it did not succeed
    DWORD bytesRead;
};

// One request-reply exchange on a named pipe, attempted again at once, with
// no pause, for as long as mayRetry(error, elapsedMs) allows. The elapsed
// time counts from `start` in unsigned arithmetic, so a wrap of the tick
// count does no harm.
// NOLINTBEGIN(bugprone-easily-swappable-parameters): CallNamedPipe's DWORDs and the start tick
template <class MayRetry>
PipeCallResult callPipe(const wchar_t* pipeName, void* request, DWORD requestSize, void* reply,
                        DWORD replyCapacity, DWORD instanceWaitMs, DWORD start,
                        MayRetry mayRetry) noexcept {
    for (;;) {
        DWORD bytesRead = 0;
        if (kernelCalls().callNamedPipe(pipeName, request, requestSize, reply, replyCapacity,
                                        &bytesRead, instanceWaitMs)) {
            return {true, ERROR_SUCCESS, bytesRead};
        }
        const DWORD error = ::GetLastError();
        if (!mayRetry(error, kernelCalls().getTickCount() - start)) {
            return {false, error, 0};
        }
    }
}
// NOLINTEND(bugprone-easily-swappable-parameters)

} // namespace com::VornDelvarine::client
