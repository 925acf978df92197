#pragma once

#include "harness/CapturedConsole.h"
#include "harness/ProgramFolder.h"
#include "harness/ToolRun.h"
#include "tools/common/Console.h"
#include "tools/service/Service.h"

#include <string>
#include <vector>

namespace kadrel::tools {

using kadrel::test::CapturedConsole;
using kadrel::test::linesOf;
using kadrel::test::ToolRun;
using kadrel::test::uniqueName;

// What the service's code said and gave for one command line, run in this
// process; `console`, when given, can be read by another thread meanwhile.
inline ToolRun runServiceWith(const std::vector<std::wstring>& arguments,
                              CapturedConsole& console) {
    return kadrel::test::runInProcess(&runService, L"kadrel-service", arguments, console);
}
inline ToolRun runServiceWith(const std::vector<std::wstring>& arguments) {
    CapturedConsole console;
    return runServiceWith(arguments, console);
}

} // namespace kadrel::tools
