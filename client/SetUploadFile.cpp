#include "kadrel.h"

#include "base/KernelCalls.h"
#include "base/UniqueHandle.h"
#include "client/ExportedCall.h"
#include "client/PipeCall.h"
#include "client/PipeName.h"
#include "client/WideCopy.h"
#include "protocol/PortName.h"
#include "protocol/ServiceProtocol.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace com::VornDelvarine::client {
namespace {

using UploadReply = std::array<char, protocol::uploadReplyCapacity>;

std::uint64_t addressOf(const wchar_t* text) noexcept {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text));
}

// Waits, without a time limit, until the service admits this caller to the
// port. The outcome is deliberately not judged: if the semaphore can be
// neither created nor opened, the wait fails at once and the upload goes on
// unadmitted. The count taken is the service's to give back.
void waitForTurn(std::wstring_view portName) noexcept {
    const protocol::SemaphoreName name = protocol::uploadSemaphoreNameBlock(portName);
    const UniqueHandle semaphore(kernelCalls().createSemaphore(nullptr, 0, 1, name.data()));
    kernelCalls().waitForSingleObject(semaphore.get(), INFINITE);
}

// Only the bytes read are compared, so the reply block need not be zeroed.
bool isFinish(const UploadReply& reply, DWORD bytesRead) noexcept {
    return bytesRead <= sizeof(protocol::finishReply) &&
           std::equal(reply.begin(), reply.begin() + bytesRead, protocol::finishReply);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the shape of callPipe's retry rule
bool mayRetry(DWORD error, DWORD elapsedMs) noexcept {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return elapsedMs < protocol::noPipeLimitMs;
    case ERROR_BROKEN_PIPE:
    case ERROR_BAD_PIPE:
        return elapsedMs < protocol::brokenPipeLimitMs;
    default:
        return false;
    }
}

// Throws std::bad_alloc only while a pipe name too long to be built in place
// is made, before anything else has been touched.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): SetUploadFileW's parameters, in its order
CallOutcome requestUpload(const wchar_t* portName, const wchar_t* filePath,
                          const wchar_t* uploadParameter) {
    if (portName == nullptr) {
        return {FALSE, ERROR_INVALID_PARAMETER};
    }
    // Before the wait as well: the semaphore name is made from the port too.
    const protocol::PortNameScan scan = protocol::scanPortName(portName);
    if (scan.leavesPipeNamespace) {
        return {FALSE, ERROR_INVALID_NAME};
    }
    const std::wstring_view port = scan.name;
    const PipeName pipeName(protocol::uploadPipePrefix, port);
    protocol::UploadRequest request{addressOf(filePath), addressOf(uploadParameter)};
    UploadReply reply;

    // Both retry limits count from before the wait for the semaphore.
    const DWORD start = kernelCalls().getTickCount();
    waitForTurn(port);

    const PipeCallResult call =
        callPipe(pipeName.c_str(), &request, sizeof(request), reply.data(),
                 static_cast<DWORD>(reply.size()), NMPWAIT_USE_DEFAULT_WAIT, start, &mayRetry);
    if (!call.succeeded) {
        return {FALSE, call.error};
    }
    if (call.bytesRead == 0) {
        return {FALSE, ERROR_NOT_READY};
    }
    return {TRUE, isFinish(reply, call.bytesRead) ? DWORD{ERROR_SUCCESS}
                                                  : protocol::otherAnswerLastError};
}

} // namespace
} // namespace com::VornDelvarine::client

using com::VornDelvarine::client::runExported;

extern "C" BOOL WINAPI SetUploadFileW(LPCWSTR portName, LPCWSTR filePath, LPCWSTR uploadParameter) {
    return runExported([&] {
        return com::VornDelvarine::client::requestUpload(portName, filePath, uploadParameter);
    });
}

extern "C" BOOL WINAPI SetUploadFileA(LPCSTR portName, LPCSTR filePath, LPCSTR uploadParameter) {
    return runExported([&] {
        // One block for the three copies; the service is sent their addresses.
        const com::VornDelvarine::client::WideCopies<3> texts(
            {portName, filePath, uploadParameter});
        return com::VornDelvarine::client::outcomeOf(SetUploadFileW(texts[0], texts[1], texts[2]));
    });
}
