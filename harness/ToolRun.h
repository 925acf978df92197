#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace com::VornDelvarine::test {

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

// Whether a tool's output holds `part`.
inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

} // namespace com::VornDelvarine::test
