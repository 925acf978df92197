#pragma once

#include "harness/CapturedConsole.h"
#include "tools/common/Console.h"

#include <windows.h>

#include <string>
#include <vector>

namespace kadrel::test {

// What a tool printed and how it ended.
struct ToolRun {
    DWORD exitCode;  // STILL_ACTIVE when it was stopped at the time limit
    std::string out; // standard output, line breaks as "\n"
    std::string err; // standard error, likewise
    bool timedOut;
};

// Runs `program` (a file of the running program's folder, such as
// "kadrel-cli.exe") with `arguments` and no standard input, and waits for it
// to end, at most `timeoutMs`; a tool still running then is terminated.
// Throws std::runtime_error when it cannot be started.
ToolRun runTool(const std::wstring& program, const std::vector<std::wstring>& arguments,
                DWORD timeoutMs = 15000);

// A tool's code as its wmain calls it, with the console it writes to.
using ToolMain = int (*)(int argc, const wchar_t* const* argv, kadrel::tools::Console& console);

// The argument vector of `program` and `arguments`, as wmain gets it; it
// points into `arguments`.
std::vector<const wchar_t*> argumentVector(const wchar_t* program,
                                           const std::vector<std::wstring>& arguments);

// Runs a tool's code in this process as `program` with `arguments`, its
// output captured in `console` (which another thread may read meanwhile);
// it never times out.
ToolRun runInProcess(ToolMain tool, const wchar_t* program,
                     const std::vector<std::wstring>& arguments, CapturedConsole& console);
ToolRun runInProcess(ToolMain tool, const wchar_t* program,
                     const std::vector<std::wstring>& arguments);

// Whether a tool's output holds `part`.
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The lines of a tool's output, without their line breaks.
std::vector<std::string> linesOf(const std::string& text);

// What a failed expectation shows of a run.
std::string shown(const ToolRun& run);

} // namespace kadrel::test
