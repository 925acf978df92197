#include "core/StackTraceManager.h"

namespace com::VornDelvarine {

StackTraceManager::StackTraceManager() : trace(new StackTrace()), ownsTrace(true), repeated(true) {}

} // namespace com::VornDelvarine
