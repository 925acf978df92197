#include "client/StatusPipe.h"

#include "base/KernelCalls.h"
#include "client/PipeCall.h"
#include "client/StatusReply.h"
#include "protocol/ServiceProtocol.h"

namespace com::VornDelvarine::client {

CallOutcome queryStatusPipe(const wchar_t* pipeName, PrinterStatusRecord& record) noexcept {
    // A copy, for the pipe call's buffer that is not const; exactly the text
    // and its NUL are sent.
    auto request = protocol::statusRequest;
    // Not zeroed: the reply is judged only when the call filled all of it.
    StatusReply reply;

    const PipeCallResult call =
        callPipe(pipeName, request.data(), static_cast<DWORD>(request.size()), reply.data(),
                 static_cast<DWORD>(reply.size()), protocol::statusInstanceWaitMs,
                 kernelCalls().getTickCount(), [](DWORD error, DWORD elapsedMs) {
                     return error == ERROR_FILE_NOT_FOUND && elapsedMs < protocol::noPipeLimitMs;
                 });
    if (!call.succeeded) {
        return {FALSE, call.error};
    }
    if (!copyStatusReply(reply, call.bytesRead, record)) {
        return {FALSE, ERROR_NOT_READY};
    }
    return {TRUE, ERROR_SUCCESS};
}

} // namespace com::VornDelvarine::client
