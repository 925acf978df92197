#pragma once

#include "protocol/CallOutcome.h"

#include <windows.h>

#include <string>

namespace kadrel::tools {

enum class Operation { upload, status };

// What a last-error value means after the library's call, in the words of
// its header; values the library does not name get the system's own text.
std::string errorMeaning(Operation operation, DWORD error);

// "GetVornPrinterStatusW: result 0, last error 2: no service: ...", the
// function named after the operation.
std::string describeOutcome(Operation operation,
                            const com::VornDelvarine::protocol::CallOutcome& outcome);

} // namespace kadrel::tools
