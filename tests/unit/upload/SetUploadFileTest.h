#pragma once

#include "kadrel.h"

#include "harness/FakeService.h"
#include "tests/support/ExpectedProtocol.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace kadrel::test {

inline HANDLE const fakeSemaphore = FakeService::semaphore;

class SetUploadFile : public ::testing::Test {
protected:
    SetUploadFile() { service.answers = {{0, std::string(protocol::uploadDone)}}; }

    void startAt(DWORD tick) { service.startAt(tick); }

    // Runs the wide function and gives its result and last-error value.
    com::VornDelvarine::protocol::CallOutcome upload(const wchar_t* port = L"USB001",
                                                     const wchar_t* file = L"C:\\a.prn",
                                                     const wchar_t* parameter = L"copies=1") {
        service.replay();
        const int pipeCallsBefore = service.pipeCalls;
        const com::VornDelvarine::protocol::CallOutcome outcome =
            kadrel::tools::observeCall([&] { return SetUploadFileW(port, file, parameter); });
        if (service.pipeCalls != pipeCallsBefore) {
            EXPECT_EQ(service.replyCapacity, protocol::uploadReplyCapacity);
            EXPECT_EQ(service.instanceWait, DWORD{NMPWAIT_USE_DEFAULT_WAIT});
        }
        return outcome;
    }

    FakeService service;
};

} // namespace kadrel::test
