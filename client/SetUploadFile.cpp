#include "kadrel.h"

#include "client/CallOutcome.h"
#include "client/PipeCall.h"
#include "client/PipeName.h"
#include "client/PortName.h"
#include "client/ServiceNames.h"
#include "client/WideCopy.h"
#include "core/KernelCalls.h"
#include "core/UniqueHandle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace com::VornDelvarine::client {
namespace {

constexpr DWORD replyCapacity = 260;
constexpr DWORD noPipeLimitMs = 1000;
constexpr DWORD brokenPipeLimitMs = 60000;
// The answer that means "done": a reply equal to a leading part of it counts.
constexpr char finishReply[] = "finish";

// What the service receives: where the two texts lie in this process.
struct UploadRequest {
    std::uint64_t filePath;
    std::uint64_t uploadParameter;
};
static_assert(sizeof(UploadRequest) == 16);

std::uint64_t addressOf(const wchar_t* text) noexcept {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text));
}

// Waits, without a time limit, until the service admits this caller to the
// port. The outcome is deliberately not judged: if the semaphore can be
// neither created nor opened, the wait fails at once and the upload goes on
// unadmitted. The count taken is the service's to give back.
void waitForTurn(const wchar_t* portName) noexcept {
    const SemaphoreName name = uploadSemaphoreNameBlock(portName);
    const UniqueHandle semaphore(kernelCalls().createSemaphore(nullptr, 0, 1, name.data()));
    kernelCalls().waitForSingleObject(semaphore.get(), INFINITE);
}

bool isFinish(const std::array<char, replyCapacity>& reply, DWORD bytesRead) noexcept {
    return bytesRead <= sizeof(finishReply) &&
           std::equal(reply.begin(), reply.begin() + bytesRead, finishReply);
}

bool mayRetry(DWORD error, DWORD elapsedMs) noexcept {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return elapsedMs < noPipeLimitMs;
    case ERROR_BROKEN_PIPE:
    case ERROR_BAD_PIPE:
        return elapsedMs < brokenPipeLimitMs;
    default:
        return false;
    }
}

// Throws std::bad_alloc only while the pipe name is built, before anything
// else has been touched.
CallOutcome requestUpload(const wchar_t* portName, const wchar_t* filePath,
                          const wchar_t* uploadParameter) {
    if (portName == nullptr) {
        return {FALSE, ERROR_INVALID_PARAMETER};
    }
    // Before the wait as well: the semaphore name is made from the port too.
    if (leavesPipeNamespace(portName)) {
        return {FALSE, ERROR_INVALID_NAME};
    }
    std::array<char, replyCapacity> reply{};
    const std::wstring pipeName = pipeNameFor(uploadPipePrefix, portName);
    UploadRequest request{addressOf(filePath), addressOf(uploadParameter)};

    // Both retry limits count from before the wait for the semaphore.
    const DWORD start = kernelCalls().getTickCount();
    waitForTurn(portName);

    const PipeCallResult call = callPipe(pipeName, &request, sizeof(request), reply.data(),
                                         replyCapacity, NMPWAIT_USE_DEFAULT_WAIT, start, &mayRetry);
    if (!call.succeeded) {
        return {FALSE, call.error};
    }
    if (call.bytesRead == 0) {
        return {FALSE, ERROR_NOT_READY};
    }
    return {TRUE, isFinish(reply, call.bytesRead) ? DWORD{ERROR_SUCCESS} : DWORD{1}};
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
        using com::VornDelvarine::client::WideCopy;
        const WideCopy port(portName);
        const WideCopy file(filePath);
        const WideCopy parameter(uploadParameter);
        return com::VornDelvarine::client::outcomeOf(
            SetUploadFileW(port.get(), file.get(), parameter.get()));
    });
}
