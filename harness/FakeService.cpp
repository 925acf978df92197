/*
 * Plays the pipe, semaphore and clock calls of the library's kernel call table from a script held
 * in the fake. The constructor puts static functions into the table; each finds the living fake
 * through alive() and gives its failure value when there is none. The recording functions note
 * what they were given and, for a pipe call or a wait, move the clock on. Both modes share
 * openSemaphore, waitOn and close, and so keep one rule: a single semaphore handle, valid from its
 * creation to its close.
 */
#include "harness/FakeService.h"

#include "harness/MessagePipe.h"
#include "harness/UnexpectedCall.h"

#include <cstring>

namespace kadrel::test {
namespace {

// Assigned in place, so that a record given room allocates nothing.
void noteTextAt(std::wstring& record, std::uint64_t address) {
    // An address other than 0 is read as NUL-terminated text in this process, so the text must
    // still be there while the call runs.
    record.assign(address == 0 ? L"<null>" : reinterpret_cast<const wchar_t*>(address));
}

} // namespace

FakeService::FakeService(Mode mode) noexcept {
    com::VornDelvarine::KernelCalls& calls = override_.calls();
    // These two serve both modes. Instant, the clock stands still because none of the instant
    // functions touches `now`.
    calls.closeHandle = &closeHandle;
    calls.getTickCount = &getTickCount;
    if (mode == Mode::instant) {
        calls.callNamedPipe = &answerInstantly;
        calls.createSemaphore = &createSemaphoreInstantly;
        calls.waitForSingleObject = &waitInstantly;
        return;
    }
    calls.callNamedPipe = &callNamedPipe;
    calls.createSemaphore = &createSemaphore;
    calls.waitForSingleObject = &waitForSingleObject;
}

FakeService::~FakeService() {
    if (semaphoreOpen_) {
        reportUnexpectedCall("the service fake ends with its semaphore handle %p never closed",
                             semaphore);
    }
}

HANDLE FakeService::openSemaphore(LPCWSTR name) noexcept {
    if (name == nullptr) {
        reportUnexpectedCall("CreateSemaphoreW without a name: no service could admit through it");
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (semaphoreOpen_) {
        reportUnexpectedCall("CreateSemaphoreW(\"%ls\") while the fake's one semaphore handle is "
                             "open",
                             name);
        ::SetLastError(ERROR_TOO_MANY_SEMAPHORES);
        return nullptr;
    }
    // Looked at after the two checks above, so that a scripted failure does not hide a call that
    // is unexpected anyway.
    if (semaphoreFails) {
        // As when an object of another kind holds the name.
        ::SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    semaphoreOpen_ = true;
    return semaphore;
}

DWORD FakeService::waitOn(HANDLE handle) noexcept {
    // The handle's value is a constant and the same after a close, so the flag alone tells an open
    // semaphore from a closed one.
    if (handle == semaphore && semaphoreOpen_) {
        return WAIT_OBJECT_0;
    }
    // Windows's answer for null, which the library is given when the
    // semaphore cannot be made, and waits on by design; any other handle
    // the fake cannot answer for.
    if (handle != nullptr) {
        reportUnexpectedCall("WaitForSingleObject(%p): %s", handle,
                             handle == semaphore ? "the semaphore, closed already"
                                                 : "not a handle the service fake gave out");
    }
    ::SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

BOOL FakeService::close(HANDLE handle) noexcept {
    if (handle == semaphore && semaphoreOpen_) {
        semaphoreOpen_ = false;
        // Counts the closes that succeeded; a second close is reported and leaves the count as it
        // was.
        ++closes;
        return TRUE;
    }
    reportUnexpectedCall("CloseHandle(%p): %s", handle,
                         handle == semaphore ? "the semaphore, closed already"
                                             : "not a handle the service fake gave out");
    ::SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

const PipeAnswer* FakeService::nextScriptedAnswer(LPCWSTR name) noexcept {
    // Moves on even past the script, so that the report can number the call: with one answer, the
    // second call has index 1 and is reported as pipe call 2, past the 1 scripted answers.
    const std::size_t index = nextAnswer++;
    if (index < answers.size()) {
        return &answers[index];
    }
    if (lastAnswerRepeats && !answers.empty()) {
        return &answers.back();
    }
    reportUnexpectedCall("CallNamedPipeW(\"%ls\"), pipe call %u, past the %u scripted answers",
                         name, static_cast<unsigned>(index + 1),
                         static_cast<unsigned>(answers.size()));
    ::SetLastError(ERROR_GEN_FAILURE);
    return nullptr;
}

void FakeService::reserveRecords() {
    constexpr std::size_t room = 512;
    // Longer texts still fit, but allocate. replay() clears elapsedAtCall without giving up its
    // room, so the 4096 places last over repeated runs.
    for (std::wstring* text : {&pipeName, &filePathSeen, &parameterSeen, &semaphoreName}) {
        text->reserve(room);
    }
    request.reserve(room);
    elapsedAtCall.reserve(4 * 1024);
}

void FakeService::noteRequest(LPCWSTR name, const void* in, DWORD inSize, DWORD outSize,
                              DWORD timeout) {
    ++pipeCalls;
    pipeName.assign(name);
    request.assign(static_cast<const char*>(in), inSize);
    replyCapacity = outSize;
    instanceWait = timeout;
    // Taken before this call's own time is added: with the default settings the first call notes 0
    // and the second 10. The unsigned difference stays right when the tick count wraps between
    // `start` and `now`.
    elapsedAtCall.push_back(now - start);
    // Two 64-bit addresses, copied out because the request need not be aligned for them. A request
    // of another size leaves both texts as an earlier call set them.
    if (inSize == 16) {
        std::uint64_t addresses[2];
        std::memcpy(addresses, in, sizeof(addresses));
        noteTextAt(filePathSeen, addresses[0]);
        noteTextAt(parameterSeen, addresses[1]);
    }
}

BOOL WINAPI FakeService::answerInstantly(LPCWSTR name, LPVOID, DWORD, LPVOID out, DWORD outSize,
                                         LPDWORD bytesRead, DWORD) {
    FakeService* const s = alive("CallNamedPipeW");
    if (s == nullptr) {
        return FALSE;
    }
    if (s->answers.empty()) {
        reportUnexpectedCall("CallNamedPipeW(\"%ls\") with no answer scripted", name);
        ::SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    // nextAnswer stays where it is, and the answer's error code plays no part here.
    const PipeAnswer& answer = s->answers.front();
    return deliverMessage(answer.reply.data(), answer.reply.size(), out, outSize, bytesRead);
}

BOOL WINAPI FakeService::callNamedPipe(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out,
                                       DWORD outSize, LPDWORD bytesRead, DWORD timeout) {
    FakeService* const s = alive("CallNamedPipeW");
    if (s == nullptr) {
        return FALSE;
    }
    // Must come before noteRequest, which builds a string from the name and cannot take null.
    if (name == nullptr) {
        reportUnexpectedCall("CallNamedPipeW without a pipe name");
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s->noteRequest(name, in, inSize, outSize, timeout);
    s->now += s->msPerPipeCall;
    // Runs after the request is noted and the clock moved, so it sees both, and before the answer
    // is looked up, so it can still change the script for this very call.
    if (s->duringPipeCall) {
        s->duringPipeCall();
    }
    const PipeAnswer* const answer = s->nextScriptedAnswer(name);
    if (answer == nullptr || answer->error != 0) {
        *bytesRead = 0;
        // Without an answer, nextScriptedAnswer has set the last error already.
        if (answer != nullptr) {
            ::SetLastError(answer->error);
        }
        return FALSE;
    }
    return deliverMessage(answer->reply.data(), answer->reply.size(), out, outSize, bytesRead);
}

HANDLE WINAPI FakeService::createSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial,
                                           LONG maximum, LPCWSTR name) {
    FakeService* const s = alive("CreateSemaphoreW");
    if (s == nullptr) {
        return nullptr;
    }
    // Noted before openSemaphore decides, so a refused creation leaves its arguments to look at
    // too.
    s->securityAttributesGiven = attributes != nullptr;
    s->initialCount = initial;
    s->maximumCount = maximum;
    s->semaphoreName.assign(name != nullptr ? name : L"");
    return s->openSemaphore(name);
}

HANDLE WINAPI FakeService::createSemaphoreInstantly(LPSECURITY_ATTRIBUTES, LONG, LONG,
                                                    LPCWSTR name) {
    FakeService* const s = alive("CreateSemaphoreW");
    return s != nullptr ? s->openSemaphore(name) : nullptr;
}

DWORD WINAPI FakeService::waitForSingleObject(HANDLE handle, DWORD timeout) {
    FakeService* const s = alive("WaitForSingleObject");
    if (s == nullptr) {
        return WAIT_FAILED;
    }
    ++s->waits;
    s->waitedOn = handle;
    s->waitTimeout = timeout;
    // The clock moves by this much whatever timeout was given, and also when the wait then fails.
    s->now += s->semaphoreWaitMs;
    return s->waitOn(handle);
}

DWORD WINAPI FakeService::waitInstantly(HANDLE handle, DWORD) {
    FakeService* const s = alive("WaitForSingleObject");
    return s != nullptr ? s->waitOn(handle) : WAIT_FAILED;
}

BOOL WINAPI FakeService::closeHandle(HANDLE handle) {
    FakeService* const s = alive("CloseHandle");
    return s != nullptr ? s->close(handle) : FALSE;
}

DWORD WINAPI FakeService::getTickCount() {
    const FakeService* const s = alive("GetTickCount");
    return s != nullptr ? s->now : 0;
}

} // namespace kadrel::test
