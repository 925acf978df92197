#pragma once

#include "tools/cli/ExitCode.h"
#include "tools/common/Console.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kadrel::tools {

struct StatusArguments {
    std::wstring printer;
    bool json = false;
    // Query every this many seconds and print only what changed.
    std::optional<double> watchSeconds;
    // With watchSeconds: how many queries before the client ends; none
    // runs until it is stopped.
    std::optional<std::uint32_t> count;
};

// Calls GetVornPrinterStatusW and prints what it answered. Success when the
// (last) query read the status.
ExitCode status(const StatusArguments& arguments, Console& console);

} // namespace kadrel::tools
