#include "tools/cli/Client.h"

#include "ToolVersion.h"
#include "tools/cli/AddPrinterCommand.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/Diagnose.h"
#include "tools/cli/ExitCode.h"
#include "tools/cli/LibraryVersion.h"
#include "tools/cli/Usage.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

#include <exception>
#include <string>
#include <system_error>
#include <variant>

namespace kadrel::tools {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

ExitCode printVersion(Console& console) {
    console.out(std::string("kadrel-cli ") + toolVersion + "\n");
    const LibraryVersion library = loadedLibraryVersion();
    if (library.version.empty()) {
        console.out("kadrel.dll: version unreadable" +
                    (library.path.empty() ? std::string() : " from " + utf8(library.path)) +
                    ": error " + std::to_string(library.error) + " (" + systemText(library.error) +
                    ")\n");
        return ExitCode::callFailed;
    }
    console.out("kadrel.dll " + utf8(library.version) + " loaded from " + utf8(library.path) +
                "\n");
    return ExitCode::success;
}

ExitCode run(const Command& command, Console& console) {
    return std::visit(
        Overloaded{
            [&](const HelpRequest& help) {
                console.out(help.command.empty() ? usage() : commandUsage(help.command));
                return ExitCode::success;
            },
            [&](const VersionRequest&) { return printVersion(console); },
            [&](const StatusArguments& arguments) { return status(arguments, console); },
            [&](const UploadArguments& arguments) { return upload(arguments, console); },
            [&](const DiagnoseArguments& arguments) {
                return arguments.printer ? diagnosePrinter(*arguments.printer, console)
                                         : diagnosePort(*arguments.port, console);
            },
            [&](const PrintersArguments& arguments) { return listPrinters(arguments, console); },
            [&](const AddPrinterArguments& arguments) { return addPrinter(arguments, console); },
        },
        command);
}

} // namespace

int runClient(int argc, const wchar_t* const* argv, Console& console) noexcept {
    try {
        try {
            return static_cast<int>(run(parseCommandLine(argc, argv), console));
        } catch (const UsageError& mistake) {
            console.err(std::string(mistake.what()) + "\nsee kadrel-cli --help\n");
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
