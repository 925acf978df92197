#pragma once

#include "tools/cli/ExitCode.h"
#include "tools/common/Console.h"

#include <optional>
#include <string>

namespace kadrel::tools {

struct UploadArguments {
    std::wstring port;
    std::wstring file;
    std::wstring parameter;
    // How long to wait for an outcome; none waits as long as the library.
    std::optional<double> timeoutSeconds;
};

// Calls SetUploadFileW and prints what it answered. Success when the
// service answered "finish"; timedOut when no outcome came within the
// timeout, and the call is then abandoned with the process.
ExitCode upload(const UploadArguments& arguments, Console& console);

} // namespace kadrel::tools
