// kadrel-cli: calls the kadrel library from the command line, as any
// application would, and shows what it answered. See `kadrel-cli --help`.
#include "ClientVersion.h"
#include "tools/cli/CommandLine.h"
#include "tools/cli/Diagnose.h"
#include "tools/cli/ErrorMeaning.h"
#include "tools/cli/ExitCode.h"
#include "tools/cli/LibraryVersion.h"
#include "tools/common/PrinterRegistration.h"
#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

#include <cstdio>
#include <exception>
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

ExitCode printVersion() {
    std::printf("kadrel-cli %s\n", clientVersion);
    const LibraryVersion library = loadedLibraryVersion();
    if (library.version.empty()) {
        std::printf("kadrel.dll: version unreadable%s%s: error %lu (%s)\n",
                    library.path.empty() ? "" : " from ", utf8(library.path).c_str(), library.error,
                    systemText(library.error).c_str());
        return ExitCode::callFailed;
    }
    std::printf("kadrel.dll %s loaded from %s\n", utf8(library.version).c_str(),
                utf8(library.path).c_str());
    return ExitCode::success;
}

ExitCode addPrinter(const AddPrinterArguments& arguments) {
    const std::string name = utf8(arguments.name);
    try {
        const Registration done = registerPrinter(arguments.name, arguments.port);
        std::printf("printer \"%s\" on port \"%s\": %s\n", name.c_str(),
                    utf8(arguments.port).c_str(),
                    done == Registration::added            ? "added"
                    : done == Registration::alreadyPresent ? "already present"
                                                           : "registered again on this port");
        return ExitCode::success;
    } catch (const std::system_error& failure) {
        std::printf("cannot register printer \"%s\": %s failed, error %d\n", name.c_str(),
                    failure.what(), failure.code().value());
        return ExitCode::callFailed;
    }
}

ExitCode run(const Command& command) {
    return std::visit(
        Overloaded{
            [](const HelpRequest&) {
                // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
                std::fputs(usage, stdout);
                return ExitCode::success;
            },
            [](const VersionRequest&) { return printVersion(); },
            [](const StatusArguments& arguments) { return status(arguments); },
            [](const UploadArguments& arguments) { return upload(arguments); },
            [](const DiagnoseArguments& arguments) {
                return arguments.printer ? diagnosePrinter(*arguments.printer)
                                         : diagnosePort(*arguments.port);
            },
            [](const AddPrinterArguments& arguments) { return addPrinter(arguments); },
        },
        command);
}

} // namespace
} // namespace kadrel::tools

int wmain(int argc, wchar_t** argv) {
    using namespace kadrel::tools;
    try {
        return static_cast<int>(run(parseCommandLine(argc, argv)));
    } catch (const UsageError& mistake) {
        // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
        std::fprintf(stderr, "%s\nsee kadrel-cli --help\n", mistake.what());
        return static_cast<int>(ExitCode::usage);
    } catch (const std::exception& failure) {
        // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
        std::fprintf(stderr, "kadrel-cli: %s\n", failure.what());
        return static_cast<int>(ExitCode::callFailed);
    }
}
