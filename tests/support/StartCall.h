#pragma once

#include "tools/common/BoundedCall.h"
#include "tools/common/ObservedCall.h"

#include <future>
#include <utility>

namespace kadrel::test {

// Starts a library call (returning BOOL) on a thread of its own and gives the
// future of its observed outcome, so that a test can bound a call that may
// block (an upload waits for its turn without a time limit): a call that
// never returns fails its test instead of hanging the program. `call` must
// own everything it uses.
template <class Call>
std::future<com::VornDelvarine::protocol::CallOutcome> startCall(Call call) {
    return kadrel::tools::startDetached(
        [call = std::move(call)]() mutable { return kadrel::tools::observeCall(call); });
}

} // namespace kadrel::test
