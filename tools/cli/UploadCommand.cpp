#include "tools/cli/UploadCommand.h"

#include "kadrel.h"

#include "tools/common/BoundedCall.h"
#include "tools/cli/ErrorMeaning.h"
#include "tools/common/ObservedCall.h"
#include "tools/cli/ServiceObjects.h"
#include "tools/common/Utf8.h"

#include <cmath>
#include <cstdio>

namespace kadrel::tools {
namespace {

constexpr const char function[] = "SetUploadFileW";

// The library creates the semaphore itself when it is missing and then
// waits for a release that only a service gives: say so before the wait.
// A port name the library refuses at once is not looked up at all.
void warnIfNobodyAdmits(const std::wstring& port) {
    if (leavesPipeNamespace(port)) {
        return;
    }
    const std::wstring semaphore = uploadSemaphoreName(port);
    if (semaphorePresence(semaphore).kind == Presence::Kind::absent) {
        // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
        std::fprintf(stderr,
                     "kadrel-cli: warning: no upload semaphore \"%s\": no service admits uploads "
                     "to port \"%s\", so this call may wait for ever; --timeout SECONDS bounds "
                     "it\n",
                     utf8(semaphore).c_str(), utf8(port).c_str());
        // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
        std::fflush(stderr);
    }
}

} // namespace

ExitCode upload(const UploadArguments& arguments) {
    std::printf("upload port \"%s\" file \"%s\" parameter \"%s\"\n", utf8(arguments.port).c_str(),
                utf8(arguments.file).c_str(), utf8(arguments.parameter).c_str());
    // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
    std::fflush(stdout);
    // Owns its texts: on a timeout the call outlives this function, and the
    // service reads the texts from this process's memory.
    auto call = [port = arguments.port, file = arguments.file, parameter = arguments.parameter] {
        return observeCall(
            [&] { return SetUploadFileW(port.c_str(), file.c_str(), parameter.c_str()); });
    };
    CallOutcome outcome{};
    if (arguments.timeoutSeconds) {
        const auto timeoutMs = static_cast<DWORD>(std::ceil(*arguments.timeoutSeconds * 1000));
        const std::optional<CallOutcome> returned = callWithin(timeoutMs, std::move(call));
        if (!returned) {
            std::printf("%s: no outcome within %g s: no service admitted the upload to port "
                        "\"%s\" (or, once admitted, it got no answer); giving up\n",
                        function, *arguments.timeoutSeconds, utf8(arguments.port).c_str());
            return ExitCode::timedOut;
        }
        outcome = *returned;
    } else {
        warnIfNobodyAdmits(arguments.port);
        outcome = call();
    }
    std::printf("%s\n", describeOutcome(Operation::upload, outcome).c_str());
    return outcome.result && outcome.lastError == ERROR_SUCCESS ? ExitCode::success
                                                                : ExitCode::callFailed;
}

} // namespace kadrel::tools
