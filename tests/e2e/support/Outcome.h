#pragma once

#include <windows.h>

#include <future>
#include <ostream>
#include <thread>
#include <utility>

namespace kadrel::test {

// What a library call reported: its result and the last-error value it left.
struct Outcome {
    BOOL result;
    DWORD error;
    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.result == b.result && a.error == b.error;
    }
    friend std::ostream& operator<<(std::ostream& out, const Outcome& o) {
        return out << o.result << "/" << o.error;
    }
};

// Runs `call` (returning BOOL) with a poisoned last-error value and reads
// the value it left, on the calling thread.
template <class Call>
Outcome outcomeOf(Call&& call) {
    ::SetLastError(0xDEADBEEF);
    const BOOL result = std::forward<Call>(call)();
    return {result, ::GetLastError()};
}

// Starts `call` on a thread of its own, so that a test can bound a call that
// may block (an upload waits for its turn without a time limit). The thread
// is detached: a call that never returns fails its test instead of hanging
// the program. `call` must own everything it uses.
template <class Call>
std::future<Outcome> startCall(Call call) {
    std::packaged_task<Outcome()> task(
        [call = std::move(call)]() mutable { return outcomeOf(call); });
    std::future<Outcome> outcome = task.get_future();
    std::thread(std::move(task)).detach();
    return outcome;
}

} // namespace kadrel::test
