#include "tools/cli/Client.h"

#include "tools/cli/CommandLine.h"
#include "tools/cli/ExitCode.h"

#include <exception>
#include <string>

namespace kadrel::tools {

int runClient(int argc, const wchar_t* const* argv, Console& console) noexcept {
    try {
        try {
            const Invocation invocation = parseCommandLine(argc, argv);
            return static_cast<int>(invocation.command->run(invocation.given, console));
        } catch (const UsageError& mistake) {
            const std::string help =
                mistake.command().empty() ? "--help" : mistake.command() + " --help";
            console.err(std::string(mistake.what()) + "\nsee kadrel-cli " + help + "\n");
            return static_cast<int>(ExitCode::usage);
        } catch (const std::exception& failure) {
            console.err(std::string("kadrel-cli: ") + failure.what() + "\n");
            return static_cast<int>(ExitCode::callFailed);
        }
    } catch (...) {
        // Out of memory while a message was made: nothing more can be said.
        return static_cast<int>(ExitCode::callFailed);
    }
}

} // namespace kadrel::tools
