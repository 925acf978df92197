#include "tools/cli/VersionCommand.h"

#include "ToolVersion.h"
#include "tools/cli/LibraryVersion.h"
#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

#include <string>

namespace kadrel::tools {
namespace {

ExitCode run(const Given&, Console& console) {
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

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::callFailed};

} // namespace

const Command versionCommand = {
    "--version", "this client's version and that of the kadrel.dll it loaded", {}, &run, exitCodes};

} // namespace kadrel::tools
