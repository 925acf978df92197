#include "tools/cli/Interrupt.h"

#include "tools/cli/ExitCode.h"

#include <windows.h>

namespace kadrel::tools {
namespace {

Console* interruptedConsole = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onControlEvent(DWORD event) {
    return answerControlEvent(event, *interruptedConsole,
                              [](UINT exitCode) { ::ExitProcess(exitCode); });
}

} // namespace

void exitOnInterrupt(Console& console) noexcept {
    interruptedConsole = &console;
    ::SetConsoleCtrlHandler(&onControlEvent, TRUE);
}

BOOL answerControlEvent(DWORD event, Console& console, void (*end)(UINT exitCode)) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    console.err("kadrel-cli: interrupted: the call under way is abandoned\n");
    end(static_cast<UINT>(ExitCode::interrupted));
    return TRUE;
}

} // namespace kadrel::tools
