#pragma once

#include "base/UniqueHandle.h"
#include "tools/common/SystemError.h"

#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace kadrel::tools {

// Starts `call` on a system thread of its own and gives the future of its
// result. Nothing waits for the thread: a call that never returns is left
// running and ends with the process, which is the only way to stop a call
// that waits without a time limit. `call` must own everything it uses,
// since it may outlive the caller. The thread is a plain system thread that
// owns its task (a detached std::thread was seen, under load, never to
// start). Throws std::system_error when no thread can be started.
template <class Call>
std::future<std::invoke_result_t<Call&>> startDetached(Call call) {
    using Task = std::packaged_task<std::invoke_result_t<Call&>()>;
    auto task = std::make_unique<Task>(std::move(call));
    auto result = task->get_future();
    const LPTHREAD_START_ROUTINE run = [](void* context) -> DWORD {
        const std::unique_ptr<Task> owned(static_cast<Task*>(context));
        (*owned)();
        return 0;
    };
    const com::VornDelvarine::UniqueHandle thread(
        ::CreateThread(nullptr, 0, run, task.get(), 0, nullptr));
    if (!thread) {
        throwLastError("CreateThread");
    }
    task.release(); // NOLINT(bugprone-unused-return-value): the thread owns it and frees it
    return result;
}

// Runs `call` as startDetached does and waits at most `timeoutMs` for its
// result. Empty when the call had not returned by then; it goes on, with
// the same rules.
template <class Call>
std::optional<std::invoke_result_t<Call&>> callWithin(DWORD timeoutMs, Call call) {
    auto result = startDetached(std::move(call));
    if (result.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        return std::nullopt;
    }
    return result.get();
}

} // namespace kadrel::tools
