#include "tools/cli/Interrupt.h"

#include "tools/cli/ExitCode.h"

#include <windows.h>

namespace kadrel::tools {
namespace {

Console* interruptedConsole = nullptr;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI onControlEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    interruptedConsole->err("kadrel-cli: interrupted: the call under way is abandoned\n");
    ::ExitProcess(static_cast<UINT>(ExitCode::interrupted));
}

} // namespace

void exitOnInterrupt(Console& console) noexcept {
    interruptedConsole = &console;
    ::SetConsoleCtrlHandler(&onControlEvent, TRUE);
}

} // namespace kadrel::tools
