// The client's answer to a console control event, in process, with an end
// function of the test's own in place of ExitProcess. Ctrl-C is also sent to
// the real program (e2e.cli_interrupt); Ctrl-Break cannot be under Wine 8,
// so it is held here alone: Wine makes CTRL_C_EVENT of SIGINT and no event
// of any other signal (a SIGQUIT ends the program at once with exit code 0
// and runs no handler), and GenerateConsoleCtrlEvent, from a program that
// started the client in a process group of its own, fails with error 12
// for either event.
#include "harness/CapturedConsole.h"
#include "tools/cli/Interrupt.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace kadrel::tools {
namespace {

using kadrel::test::CapturedConsole;

TEST(CliInterrupt, CtrlCAndCtrlBreakEndTheClientWith130AndOtherEventsAreLeftToTheSystem) {
    const struct {
        DWORD event;
        const char* name;
        bool ends;
    } cases[] = {
        {CTRL_C_EVENT, "CTRL_C_EVENT", true},
        {CTRL_BREAK_EVENT, "CTRL_BREAK_EVENT", true},
        {CTRL_CLOSE_EVENT, "CTRL_CLOSE_EVENT", false},
        {CTRL_LOGOFF_EVENT, "CTRL_LOGOFF_EVENT", false},
        {CTRL_SHUTDOWN_EVENT, "CTRL_SHUTDOWN_EVENT", false},
    };
    // Where the end function leaves its exit code: it can capture nothing.
    static std::optional<UINT> ended;
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ended.reset();
        CapturedConsole console;
        const BOOL handled =
            answerControlEvent(row.event, console, [](UINT exitCode) { ended = exitCode; });
        EXPECT_EQ(handled, row.ends ? TRUE : FALSE);
        if (row.ends) {
            EXPECT_EQ(ended, 130u);
            EXPECT_EQ(console.errors(),
                      "kadrel-cli: interrupted: the call under way is abandoned\n");
        } else {
            EXPECT_EQ(ended, std::nullopt);
            EXPECT_EQ(console.errors(), "");
        }
        EXPECT_EQ(console.output(), "");
    }
}

} // namespace
} // namespace kadrel::tools
