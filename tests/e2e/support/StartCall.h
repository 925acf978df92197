#pragma once

#include "tools/common/Outcome.h"

#include <windows.h>

#include <future>
#include <memory>
#include <system_error>
#include <utility>

namespace com::VornDelvarine::test {

// Starts `call` on a thread of its own, so that a test can bound a call that
// may block (an upload waits for its turn without a time limit). Nothing
// waits for the thread: a call that never returns fails its test instead of
// hanging the program. `call` must own everything it uses. The thread is a
// plain system thread that owns its task; a detached std::thread was seen,
// under load, never to start.
template <class Call>
std::future<kadrel::tools::Outcome> startCall(Call call) {
    using Task = std::packaged_task<kadrel::tools::Outcome()>;
    auto task = std::make_unique<Task>(
        [call = std::move(call)]() mutable { return kadrel::tools::outcomeOf(call); });
    std::future<kadrel::tools::Outcome> outcome = task->get_future();
    const LPTHREAD_START_ROUTINE run = [](void* context) -> DWORD {
        const std::unique_ptr<Task> owned(static_cast<Task*>(context));
        (*owned)();
        return 0;
    };
    const HANDLE thread = ::CreateThread(nullptr, 0, run, task.get(), 0, nullptr);
    if (thread == nullptr) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CreateThread");
    }
    task.release();
    ::CloseHandle(thread);
    return outcome;
}

} // namespace com::VornDelvarine::test
