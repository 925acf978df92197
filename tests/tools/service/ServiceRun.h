#pragma once

#include "harness/ProgramFolder.h"
#include "harness/ToolRun.h"
#include "tools/common/Console.h"
#include "tools/service/Service.h"

#include <string>
#include <vector>

namespace kadrel::tools {

using com::VornDelvarine::test::linesOf;
using com::VornDelvarine::test::ToolRun;
using com::VornDelvarine::test::uniqueName;

// What the service's code said and gave for one command line, run in this
// process; `console`, when given, can be read by another thread meanwhile.
inline ToolRun runServiceWith(const std::vector<std::wstring>& arguments,
                              CapturedConsole& console) {
    return com::VornDelvarine::test::runInProcess(&runService, L"kadrel-service", arguments,
                                                  console);
}
inline ToolRun runServiceWith(const std::vector<std::wstring>& arguments) {
    CapturedConsole console;
    return runServiceWith(arguments, console);
}

} // namespace kadrel::tools
