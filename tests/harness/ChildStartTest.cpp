// Which failed starts of a child process the harness makes again: only those
// that Wine gives now and then and that pass; a program that is not there
// fails the first start.
#include "harness/ChildProcess.h"
#include "harness/ProgramFolder.h"
#include "tools/common/Utf8.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <stdexcept>
#include <string>

namespace kadrel::test {
namespace {

TEST(ChildStart, IsMadeAgainOnlyAfterAFailureThatPasses) {
    static const struct {
        DWORD error;
        bool again;
    } cases[] = {
        {ERROR_INTERNAL_ERROR, true},
        {ERROR_SUCCESS, true},          // a failure that says no reason
        {ERROR_MR_MID_NOT_FOUND, true}, // a status the system could not turn into an error
        {16000, true},                  // past the system's error codes
        {0xC0000142, true},             // a status passed on as it was
        {0xFFFFFFFF, true},
        {ERROR_FILE_NOT_FOUND, false},
        {ERROR_PATH_NOT_FOUND, false},
        {ERROR_ACCESS_DENIED, false},
        {ERROR_INVALID_PARAMETER, false},
        {ERROR_BAD_EXE_FORMAT, false},
        {ERROR_NOT_ENOUGH_MEMORY, false},
        {ERROR_DIRECTORY, false},
        {15841, false}, // the highest error code the system defines
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(startMayBeMadeAgain(c.error), c.again);
    }
}

// With the system's error for it, and no word of further attempts.
TEST(ChildStart, OfAProgramThatIsNotThereFailsAtOnce) {
    const std::wstring programs[] = {
        programFolder() + uniqueName(L"no-such-program") + L".exe",
        programFolder() + uniqueName(L"no-such-folder") + L"\\program.exe",
    };
    for (const std::wstring& program : programs) {
        const std::wstring commandLine = L"\"" + program + L"\" --version";
        SCOPED_TRACE(kadrel::tools::utf8(commandLine));
        try {
            startChild(commandLine, nullptr, nullptr);
            ADD_FAILURE() << "started";
        } catch (const std::runtime_error& e) {
            const std::string message = e.what();
            const std::string failed = "cannot start " + kadrel::tools::utf8(commandLine) + " (";
            ASSERT_EQ(message.rfind(failed, 0), 0u) << message;
            // Wine says 2 for a folder that is not there too.
            const std::string error = message.substr(failed.size());
            EXPECT_TRUE(error == "error 2)" || error == "error 3)") << message;
        }
    }
}

} // namespace
} // namespace kadrel::test
