/*
 * Plays a named-pipe service, a semaphore and the tick count behind the kernel call table, so that
 * code using that table runs without a real service or real waiting. The constructor points the
 * table at static functions, which reach the living object through `current_`. In recording mode a
 * pipe call is noted, moves the clock, runs the hook and then takes its scripted answer; a
 * semaphore wait moves the same clock.
 */
#include "harness/FakeService.h"

#include "harness/MessagePipe.h"

#include <algorithm>
#include <cstring>

namespace com::VornDelvarine::test {
namespace {

// Assigned in place, so that a record given room allocates nothing.
void noteTextAt(std::wstring& record, std::uint64_t address) {
    record.assign(address == 0 ? L"<null>" : reinterpret_cast<const wchar_t*>(address));
}

} // namespace

FakeService::FakeService(Mode mode) noexcept {
    current_ = this;
    KernelCalls& calls = override_.calls();
    if (mode == Mode::instant) {
        calls.callNamedPipe = &answerInstantly;
        calls.createSemaphore = [](LPSECURITY_ATTRIBUTES, LONG, LONG, LPCWSTR) {
            return semaphore;
        };
        calls.waitForSingleObject = [](HANDLE, DWORD) -> DWORD { return WAIT_OBJECT_0; };
        calls.closeHandle = [](HANDLE) -> BOOL { return TRUE; };
        // None of the functions installed in instant mode changes `now`, so the tick stays put
        // until the test moves it.
        calls.getTickCount = &getTickCount;
        return;
    }
    calls.callNamedPipe = &callNamedPipe;
    calls.createSemaphore = &createSemaphore;
    calls.waitForSingleObject = &waitForSingleObject;
    calls.closeHandle = &closeHandle;
    calls.getTickCount = &getTickCount;
}

FakeService::~FakeService() {
    current_ = nullptr;
}

void FakeService::reserveRecords() {
    constexpr std::size_t room = 512;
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
    // Noted before the call's own cost is added: with the defaults, three calls in a row note 0,
    // 10 and 20. The unsigned difference stays right when the tick count wraps past zero.
    elapsedAtCall.push_back(now - start);
    // Only a request of this size is read as two addresses. Any other size leaves the texts noted
    // by an earlier request in place.
    if (inSize == 16) {
        std::uint64_t addresses[2];
        std::memcpy(addresses, in, sizeof(addresses));
        noteTextAt(filePathSeen, addresses[0]);
        noteTextAt(parameterSeen, addresses[1]);
    }
}

BOOL WINAPI FakeService::answerInstantly(LPCWSTR, LPVOID, DWORD, LPVOID out, DWORD outSize,
                                         LPDWORD bytesRead, DWORD) {
    const PipeAnswer& answer = current_->answers.front();
    return deliverMessage(answer.reply.data(), answer.reply.size(), out, outSize, bytesRead);
}

BOOL WINAPI FakeService::callNamedPipe(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out,
                                       DWORD outSize, LPDWORD bytesRead, DWORD timeout) {
    FakeService& s = *current_;
    s.noteRequest(name, in, inSize, outSize, timeout);
    s.now += s.msPerPipeCall;
    if (s.duringPipeCall) {
        s.duringPipeCall();
    }
    // Chosen after the hook has run, so the hook may still change the script. With two answers the
    // calls take index 0, 1, 1 and so on. `answers` must hold at least one entry, or size() - 1
    // wraps.
    const PipeAnswer& answer = s.answers[std::min(s.nextAnswer, s.answers.size() - 1)];
    ++s.nextAnswer;
    if (answer.error != 0) {
        *bytesRead = 0;
        ::SetLastError(answer.error);
        return FALSE;
    }
    return deliverMessage(answer.reply.data(), answer.reply.size(), out, outSize, bytesRead);
}

HANDLE WINAPI FakeService::createSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial,
                                           LONG maximum, LPCWSTR name) {
    FakeService& s = *current_;
    s.securityAttributesGiven = attributes != nullptr;
    s.initialCount = initial;
    s.maximumCount = maximum;
    s.semaphoreName.assign(name);
    return s.semaphoreFails ? nullptr : semaphore;
}

DWORD WINAPI FakeService::waitForSingleObject(HANDLE handle, DWORD timeout) {
    FakeService& s = *current_;
    ++s.waits;
    s.waitedOn = handle;
    s.waitTimeout = timeout;
    s.now += s.semaphoreWaitMs;
    // Refuses the null handle that createSemaphore gives when scripted to fail. The clock has
    // moved either way, and the timeout is noted but not compared with the wait.
    return handle == nullptr ? WAIT_FAILED : WAIT_OBJECT_0;
}

BOOL WINAPI FakeService::closeHandle(HANDLE handle) {
    FakeService& s = *current_;
    if (handle == semaphore) {
        ++s.closes;
    }
    return handle == semaphore;
}

DWORD WINAPI FakeService::getTickCount() {
    return current_->now;
}

} // namespace com::VornDelvarine::test
