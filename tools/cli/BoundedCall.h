#pragma once

#include "tools/common/Handle.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <system_error>
#include <utility>

namespace kadrel::tools {

// Runs `call` on a system thread of its own and waits at most `timeoutMs`
// for its result. Empty when the call had not returned by then: its thread
// is left running and ends with the process, which is the only way to stop
// a call that waits without a time limit. `call` must own everything it
// uses, since it may outlive the caller. Throws std::system_error when no
// thread can be started.
template <class Result, class Call>
std::optional<Result> callWithin(DWORD timeoutMs, Call call) {
    struct Shared {
        Call call;
        std::optional<Result> result;
    };
    using Owner = std::shared_ptr<Shared>;
    const Owner shared = std::make_shared<Shared>(Shared{std::move(call), std::nullopt});
    auto forThread = std::make_unique<Owner>(shared);
    const LPTHREAD_START_ROUTINE run = [](void* context) -> DWORD {
        const std::unique_ptr<Owner> owned(static_cast<Owner*>(context));
        (*owned)->result = (*owned)->call();
        return 0;
    };
    const Handle thread(::CreateThread(nullptr, 0, run, forThread.get(), 0, nullptr));
    if (!thread) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CreateThread");
    }
    forThread.release(); // NOLINT(bugprone-unused-return-value): the thread owns it and frees it
    // The thread's end orders its write of the result before this read.
    if (::WaitForSingleObject(thread.get(), timeoutMs) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    return shared->result;
}

} // namespace kadrel::tools
