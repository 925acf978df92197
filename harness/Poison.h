#pragma once

#include "tools/common/ObservedCall.h"

namespace kadrel::test {

// The poison: what a test sets the thread's last-error value, or an output
// that a call must either write or leave, to before the call, so that a
// value left untouched cannot pass for one that was written. No Windows call
// or library path writes it. It is the one the tools observe every library
// call with, so that tests, benchmark and tools poison alike.
using kadrel::tools::lastErrorPoison;

} // namespace kadrel::test
