#pragma once

#include "harness/KadrelLibrary.h"

#include <functional>

namespace kadrel::bench {

// The four exported functions as compiled into this program from the
// library's static code, for what kadrel.dll cannot show from outside (its
// heap blocks, its pipe attempts). They are the same code as the DLL's; the
// DLL's own are reached only through the harness's kadrelLibrary().
const test::KadrelLibrary& linkedLibrary() noexcept;

// How many times the linked code called CallNamedPipeW while `call` ran, on
// any thread. Counted through the library's kernel-call table, which is put
// back afterwards.
long pipeAttemptsDuring(const std::function<void()>& call);

} // namespace kadrel::bench
