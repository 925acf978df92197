#pragma once

#include "tools/cli/Client.h"
#include "tools/common/Console.h"
#include "tools/common/Utf8.h"

#include <sstream>
#include <string>
#include <vector>

namespace kadrel::tools {

// What the client's code said and gave for one command line, run in this
// process.
struct ClientRun {
    int exitCode;
    std::string out;
    std::string err;
};

inline ClientRun runCli(const std::vector<std::wstring>& arguments) {
    std::vector<const wchar_t*> argv{L"kadrel-cli"};
    for (const std::wstring& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    CapturedConsole console;
    const int exitCode = runClient(static_cast<int>(argv.size()), argv.data(), console);
    return {exitCode, console.output(), console.errors()};
}

// The command line as it is typed, for a failure message.
inline std::string typed(const std::vector<std::wstring>& arguments) {
    std::string line = "kadrel-cli";
    for (const std::wstring& argument : arguments) {
        line += " " + utf8(argument);
    }
    return line;
}

inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// What a failed expectation shows of a run.
inline std::string shown(const ClientRun& run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "stderr:\n" + run.err;
}

} // namespace kadrel::tools
