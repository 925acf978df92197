#pragma once

#include "harness/ToolRun.h"
#include "tools/cli/Client.h"
#include "tools/common/Utf8.h"

#include <string>
#include <vector>

namespace kadrel::tools {

using kadrel::test::CapturedConsole;
using kadrel::test::contains;
using kadrel::test::linesOf;
using kadrel::test::shown;
using kadrel::test::ToolRun;

// What the client's code said and gave for one command line, run in this
// process.
inline ToolRun runCli(const std::vector<std::wstring>& arguments) {
    return kadrel::test::runInProcess(&runClient, L"kadrel-cli", arguments);
}

// The command line as it is typed, for a failure message.
inline std::string typed(const std::vector<std::wstring>& arguments) {
    std::string line = "kadrel-cli";
    for (const std::wstring& argument : arguments) {
        line += " " + utf8(argument);
    }
    return line;
}

} // namespace kadrel::tools
