#pragma once

#include <functional>

namespace kadrel::bench {

// How many structured exceptions this process raised while `action` ran, on
// any thread: a vectored exception handler, first in line, counts each one
// and passes it on. On x64 Windows every C++ throw is raised as one, and so
// is each step of its unwinding that the runtime makes a raise of its own.
long raisesDuring(const std::function<void()>& action);

} // namespace kadrel::bench
