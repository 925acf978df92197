#pragma once

#include "harness/KadrelLibrary.h"
#include "tests/support/StartCall.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>

namespace kadrel::test {

// An upload waits for its turn without a time limit: every call is bounded.
inline constexpr std::chrono::seconds callBound{10};
// Long enough to see that a caller is held, short enough to keep tests quick.
inline constexpr std::chrono::milliseconds heldFor{500};

// A text argument that may be NULL.
using WideText = std::optional<std::wstring>;
using NarrowText = std::optional<std::string>;

inline const wchar_t* pointer(const WideText& text) {
    return text ? text->c_str() : nullptr;
}
inline const char* pointer(const NarrowText& text) {
    return text ? text->c_str() : nullptr;
}

// The outcome of a call started with startCall(), or a test failure (and
// -1/0) when it has not returned within callBound.
inline com::VornDelvarine::protocol::CallOutcome
finishWithin(std::future<com::VornDelvarine::protocol::CallOutcome> call) {
    if (call.wait_for(callBound) != std::future_status::ready) {
        ADD_FAILURE() << "the upload did not return within the bound";
        return {-1, 0};
    }
    return call.get();
}

// SetUploadFileW of the DLL on a thread of its own.
inline std::future<com::VornDelvarine::protocol::CallOutcome>
startUpload(std::wstring port, WideText file = L"C:\\print\\job.prn",
            WideText parameter = L"copies=1") {
    return startCall(
        [port = std::move(port), file = std::move(file), parameter = std::move(parameter)] {
            return kadrelLibrary().setUploadFileW(port.c_str(), pointer(file), pointer(parameter));
        });
}

inline com::VornDelvarine::protocol::CallOutcome
upload(std::wstring port, WideText file = L"C:\\print\\job.prn", WideText parameter = L"copies=1") {
    return finishWithin(startUpload(std::move(port), std::move(file), std::move(parameter)));
}

inline com::VornDelvarine::protocol::CallOutcome uploadNarrow(std::string port, NarrowText file,
                                                              NarrowText parameter) {
    return finishWithin(startCall(
        [port = std::move(port), file = std::move(file), parameter = std::move(parameter)] {
            return kadrelLibrary().setUploadFileA(port.c_str(), pointer(file), pointer(parameter));
        }));
}

} // namespace kadrel::test
