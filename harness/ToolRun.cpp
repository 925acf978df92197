#include "harness/ToolRun.h"

#include "base/UniqueHandle.h"
#include "harness/ChildProcess.h"
#include "harness/CommandLine.h"
#include "harness/ProgramFolder.h"

#include <sstream>
#include <stdexcept>
#include <thread>

namespace kadrel::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(::GetLastError()) + ")");
}

struct OutputPipe {
    com::VornDelvarine::UniqueHandle readEnd;
    com::VornDelvarine::UniqueHandle writeEnd; // inherited by the tool
};

OutputPipe makeOutputPipe() {
    SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!::CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) {
        fail("cannot create a tool's output pipe");
    }
    OutputPipe pipe{com::VornDelvarine::UniqueHandle(readEnd),
                    com::VornDelvarine::UniqueHandle(writeEnd)};
    ::SetHandleInformation(pipe.readEnd.get(), HANDLE_FLAG_INHERIT, 0);
    return pipe;
}

// Reads until the tool's end of the pipe is closed, dropping carriage returns.
std::string readAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (::ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        for (DWORD i = 0; i < got; ++i) {
            if (buffer[i] != '\r') {
                text += buffer[i];
            }
        }
    }
    return text;
}

} // namespace

ToolRun runTool(const std::wstring& program, const std::vector<std::wstring>& arguments,
                DWORD timeoutMs) {
    OutputPipe out = makeOutputPipe();
    OutputPipe err = makeOutputPipe();
    std::wstring line = commandLine(programFolder() + program, arguments);

    const com::VornDelvarine::UniqueHandle process =
        startChild(std::move(line), out.writeEnd.get(), err.writeEnd.get());
    // The write ends now live in the tool only: the readers see the end of
    // its output when it exits.
    out.writeEnd.reset();
    err.writeEnd.reset();

    // Both streams are read while the tool runs, so that neither fills up
    // and blocks it.
    ToolRun run{STILL_ACTIVE, {}, {}, false};
    std::thread outReader([&] { run.out = readAll(out.readEnd.get()); });
    std::thread errReader([&] { run.err = readAll(err.readEnd.get()); });
    if (::WaitForSingleObject(process.get(), timeoutMs) != WAIT_OBJECT_0) {
        run.timedOut = true;
        ::TerminateProcess(process.get(), STILL_ACTIVE);
        ::WaitForSingleObject(process.get(), INFINITE);
    }
    outReader.join();
    errReader.join();
    ::GetExitCodeProcess(process.get(), &run.exitCode);
    return run;
}

std::vector<const wchar_t*> argumentVector(const wchar_t* program,
                                           const std::vector<std::wstring>& arguments) {
    std::vector<const wchar_t*> argv{program};
    argv.reserve(arguments.size() + 1);
    for (const std::wstring& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    return argv;
}

ToolRun runInProcess(ToolMain tool, const wchar_t* program,
                     const std::vector<std::wstring>& arguments, CapturedConsole& console) {
    const std::vector<const wchar_t*> argv = argumentVector(program, arguments);
    const int exitCode = tool(static_cast<int>(argv.size()), argv.data(), console);
    return {static_cast<DWORD>(exitCode), console.output(), console.errors(), false};
}

ToolRun runInProcess(ToolMain tool, const wchar_t* program,
                     const std::vector<std::wstring>& arguments) {
    CapturedConsole console;
    return runInProcess(tool, program, arguments, console);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string shown(const ToolRun& run) {
    return "exit " + std::to_string(run.exitCode) + (run.timedOut ? " (timed out)" : "") +
           "\nstdout:\n" + run.out + "stderr:\n" + run.err;
}

} // namespace kadrel::test
