#pragma once

#include "harness/CallTableOverride.h"
#include "harness/CurrentFake.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kadrel::test {

// One scripted answer of a service pipe: an error code, or (0) success with
// the reply's bytes.
struct PipeAnswer {
    PipeAnswer(DWORD error, std::string reply) : error(error), reply(std::move(reply)) {}
    PipeAnswer(DWORD error, const std::vector<std::uint8_t>& reply)
        : error(error), reply(reply.begin(), reply.end()) {}

    DWORD error;
    std::string reply;
};

// The status-monitor service's pipes and semaphore, and the clock, as the
// library sees them through its kernel call table while alive. Each pipe
// call takes the next scripted answer and moves the clock on; a reply is
// handed over as a message-mode pipe hands it. While recording (the default)
// it notes what each call was given; instant, each pipe call gets the first
// answer, the semaphore admits at once, the clock stands still and nothing is
// noted, the least a call can cost, for timing the library's own code.
// Captureless fakes reach it through a static pointer, so one is alive at a
// time.
//
// It has one semaphore handle to give, and reports (UnexpectedCall.h) every
// call it does not expect, in either mode: a close or a wait of any other
// handle (a wait on null is answered as Windows answers it, since the
// library waits on a semaphore it could not make), a second close, a second
// semaphore while the first is open, one without a name, a pipe call past
// the scripted answers unless the last one repeats, any call after its end,
// and at its end a semaphore never closed.
class FakeService : private CurrentFake<FakeService> {
public:
    enum class Mode { recording, instant };

    explicit FakeService(Mode mode = Mode::recording) noexcept;
    ~FakeService();

    // The script: one answer for each pipe call, in turn; a call past the
    // last is unexpected unless the last one repeats (a pipe that stays
    // broken).
    std::vector<PipeAnswer> answers{{0, std::string("finish")}};
    std::size_t nextAnswer = 0;
    bool lastAnswerRepeats = false;
    DWORD msPerPipeCall = 10;
    DWORD semaphoreWaitMs = 0;
    bool semaphoreFails = false;
    // Called during each pipe call, to see the world as the exchange does.
    std::function<void()> duringPipeCall;

    // The clock: the start of a call's limits is `start`.
    DWORD now = 5000;
    DWORD start = 5000;
    void startAt(DWORD tick) noexcept { now = start = tick; }
    // The next pipe call takes the first answer again, and the times noted
    // are those of the calls from then on.
    void replay() noexcept {
        nextAnswer = 0;
        elapsedAtCall.clear();
    }

    // Gives what the calls are noted in room enough, so that a test that
    // counts the heap blocks of a call sees only the library's.
    void reserveRecords();

    // What the pipe calls were given.
    int pipeCalls = 0;
    std::wstring pipeName;
    std::string request;
    DWORD replyCapacity = 0;
    DWORD instanceWait = 0;
    std::vector<DWORD> elapsedAtCall;
    // The texts at the two addresses of a 16-byte upload request; "<null>"
    // for address 0.
    std::wstring filePathSeen;
    std::wstring parameterSeen;

    // What the semaphore calls were given.
    std::wstring semaphoreName;
    LONG initialCount = -1;
    LONG maximumCount = -1;
    bool securityAttributesGiven = false;
    int waits = 0;
    HANDLE waitedOn = nullptr;
    DWORD waitTimeout = 0;
    int closes = 0;

    // The handle CreateSemaphoreW gives.
    static inline HANDLE const semaphore = reinterpret_cast<HANDLE>(0x5E4A);

private:
    friend CurrentFake<FakeService>;
    static constexpr char kind[] = "service fake";

    // What both modes do with the semaphore handle.
    HANDLE openSemaphore(LPCWSTR name) noexcept;
    DWORD waitOn(HANDLE handle) noexcept;
    BOOL close(HANDLE handle) noexcept;
    // The answer of the next pipe call; null, reported, past the script.
    const PipeAnswer* nextScriptedAnswer(LPCWSTR name) noexcept;

    static BOOL WINAPI answerInstantly(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out,
                                       DWORD outSize, LPDWORD bytesRead, DWORD timeout);
    static BOOL WINAPI callNamedPipe(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out,
                                     DWORD outSize, LPDWORD bytesRead, DWORD timeout);
    static HANDLE WINAPI createSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial,
                                         LONG maximum, LPCWSTR name);
    static HANDLE WINAPI createSemaphoreInstantly(LPSECURITY_ATTRIBUTES attributes, LONG initial,
                                                  LONG maximum, LPCWSTR name);
    static DWORD WINAPI waitForSingleObject(HANDLE handle, DWORD timeout);
    static DWORD WINAPI waitInstantly(HANDLE handle, DWORD timeout);
    static BOOL WINAPI closeHandle(HANDLE handle);
    static DWORD WINAPI getTickCount();

    void noteRequest(LPCWSTR name, const void* in, DWORD inSize, DWORD outSize, DWORD timeout);

    bool semaphoreOpen_ = false;
    KernelCallsOverride override_;
};

} // namespace kadrel::test
