#pragma once

#include "tools/cli/ExitCode.h"
#include "tools/common/Console.h"

namespace kadrel::tools {

struct PrintersArguments {
    bool json = false;
};

// Lists every printer the spooler knows, local and connected, with its port
// and whether a service serves that port: its pipes are looked for without
// connecting and its semaphore opened and closed, never waited on, as
// diagnose does. Success when the list could be read.
ExitCode listPrinters(const PrintersArguments& arguments, Console& console);

} // namespace kadrel::tools
