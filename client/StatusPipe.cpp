#include "client/StatusPipe.h"

#include "client/StatusReply.h"
#include "client/PipeCall.h"
#include "core/KernelCalls.h"

#include <cstring>

namespace com::VornDelvarine::client {
namespace {

// What the service receives on its status pipe: this text and its NUL.
constexpr char statusRequestText[] = "status";
constexpr DWORD requestCapacity = 256;
constexpr DWORD noPipeLimitMs = 1000;
// The longest wait for a free instance of a pipe that exists.
constexpr DWORD instanceWaitMs = 1000;

} // namespace

CallOutcome queryStatusPipe(const std::wstring& pipeName, PrinterStatusRecord& record) noexcept {
    char request[requestCapacity] = {};
    std::memcpy(request, statusRequestText, sizeof(statusRequestText));
    StatusReply reply{};

    const PipeCallResult call =
        callPipe(pipeName, request, sizeof(statusRequestText), reply.data(),
                 static_cast<DWORD>(reply.size()), instanceWaitMs, kernelCalls().getTickCount(),
                 [](DWORD error, DWORD elapsedMs) {
                     return error == ERROR_FILE_NOT_FOUND && elapsedMs < noPipeLimitMs;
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
