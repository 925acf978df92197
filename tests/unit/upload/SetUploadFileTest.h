#pragma once

#include "kadrel.h"

#include "harness/CallTableOverride.h"
#include "tests/support/ExpectedProtocol.h"
#include "harness/MessagePipe.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace com::VornDelvarine::test {

inline HANDLE const fakeSemaphore = reinterpret_cast<HANDLE>(0x5E4A);

// One scripted answer of the upload pipe: an error code, or success with bytes.
struct PipeAnswer {
    DWORD error;
    std::string reply;
};

// The service and the clock as the library sees them through its call table.
// Captureless fakes reach this state through a static pointer.
struct FakeService {
    std::deque<PipeAnswer> answers; // the last one repeats
    DWORD now = 5000;
    DWORD msPerPipeCall = 10;
    DWORD semaphoreWaitMs = 0;
    bool semaphoreFails = false;

    int pipeCalls = 0;
    int closes = 0;
    int waits = 0;
    HANDLE waitedOn = nullptr;
    DWORD waitTimeout = 0;
    std::wstring pipeName;
    std::wstring semaphoreName;
    LONG initialCount = -1;
    LONG maximumCount = -1;
    bool securityAttributesGiven = false;
    std::vector<std::uint8_t> request;
    std::wstring filePathSeen;
    std::wstring parameterSeen;
    std::vector<DWORD> elapsedAtCall;
    DWORD start = 0;

    static inline FakeService* current = nullptr;
};

inline std::wstring textAt(std::uint64_t address) {
    return address == 0 ? L"<null>" : std::wstring(reinterpret_cast<const wchar_t*>(address));
}

inline BOOL WINAPI fakeUploadPipeCall(LPCWSTR name, LPVOID in, DWORD inSize, LPVOID out,
                                      DWORD outSize, LPDWORD bytesRead, DWORD timeout) {
    FakeService& s = *FakeService::current;
    ++s.pipeCalls;
    s.pipeName = name;
    s.elapsedAtCall.push_back(s.now - s.start);
    s.request.assign(static_cast<std::uint8_t*>(in), static_cast<std::uint8_t*>(in) + inSize);
    if (inSize == 16) {
        std::uint64_t addresses[2];
        std::memcpy(addresses, in, 16);
        s.filePathSeen = textAt(addresses[0]);
        s.parameterSeen = textAt(addresses[1]);
    }
    EXPECT_EQ(outSize, protocol::uploadReplyCapacity);
    EXPECT_EQ(timeout, DWORD{NMPWAIT_USE_DEFAULT_WAIT});
    s.now += s.msPerPipeCall;
    const PipeAnswer& answer = s.answers.front();
    BOOL delivered = FALSE;
    DWORD error = answer.error;
    if (error != 0) {
        *bytesRead = 0;
    } else {
        delivered =
            deliverMessage(answer.reply.data(), answer.reply.size(), out, outSize, bytesRead);
        error = delivered ? 0 : ::GetLastError();
    }
    if (s.answers.size() > 1) {
        s.answers.pop_front();
    }
    // Set after the fake's own frees, which leave a last-error value of their own.
    ::SetLastError(error);
    return delivered;
}

inline HANDLE WINAPI fakeUploadCreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initial,
                                               LONG maximum, LPCWSTR name) {
    FakeService& s = *FakeService::current;
    s.securityAttributesGiven = attributes != nullptr;
    s.initialCount = initial;
    s.maximumCount = maximum;
    s.semaphoreName = name;
    return s.semaphoreFails ? nullptr : fakeSemaphore;
}

inline DWORD WINAPI fakeUploadWait(HANDLE handle, DWORD timeout) {
    FakeService& s = *FakeService::current;
    ++s.waits;
    s.waitedOn = handle;
    s.waitTimeout = timeout;
    s.now += s.semaphoreWaitMs;
    return handle == nullptr ? WAIT_FAILED : WAIT_OBJECT_0;
}

inline BOOL WINAPI fakeUploadCloseHandle(HANDLE handle) {
    EXPECT_EQ(handle, fakeSemaphore);
    ++FakeService::current->closes;
    return TRUE;
}

inline DWORD WINAPI fakeUploadTickCount() {
    return FakeService::current->now;
}

class SetUploadFile : public ::testing::Test {
protected:
    SetUploadFile() {
        FakeService::current = &service;
        service.start = service.now;
        auto& calls = override_.calls();
        calls.callNamedPipe = &fakeUploadPipeCall;
        calls.createSemaphore = &fakeUploadCreateSemaphore;
        calls.waitForSingleObject = &fakeUploadWait;
        calls.closeHandle = &fakeUploadCloseHandle;
        calls.getTickCount = &fakeUploadTickCount;
    }
    ~SetUploadFile() override { FakeService::current = nullptr; }

    void startAt(DWORD tick) {
        service.now = tick;
        service.start = tick;
    }

    // Runs the wide function and gives its result and last-error value.
    kadrel::tools::CallOutcome upload(const wchar_t* port = L"USB001",
                                      const wchar_t* file = L"C:\\a.prn",
                                      const wchar_t* parameter = L"copies=1") {
        return kadrel::tools::observeCall([&] { return SetUploadFileW(port, file, parameter); });
    }

    FakeService service;

private:
    KernelCallsOverride override_;
};

} // namespace com::VornDelvarine::test
