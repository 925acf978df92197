#include "tools/cli/UploadCommand.h"

#include "kadrel.h"

#include "tools/cli/ErrorMeaning.h"
#include "tools/cli/ServiceObjects.h"
#include "tools/common/BoundedCall.h"
#include "tools/common/Numbers.h"
#include "tools/common/ObservedCall.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <optional>
#include <string>

namespace kadrel::tools {
namespace {

struct UploadArguments {
    std::wstring port;
    std::wstring file;
    std::wstring parameter;
    // How long to wait for an outcome; none waits as long as the library.
    std::optional<double> timeoutSeconds;
};

constexpr const char function[] = "SetUploadFileW";

// The library creates the semaphore itself when it is missing and then
// waits for a release that only a service gives: say so before the wait.
// A port name the library refuses at once is not looked up at all.
void warnIfNobodyAdmits(const std::wstring& port, Console& console) {
    if (leavesPipeNamespace(port)) {
        return;
    }
    const std::wstring semaphore = uploadSemaphoreName(port);
    if (semaphorePresence(semaphore).kind == Presence::Kind::absent) {
        console.err("kadrel-cli: warning: no upload semaphore " + inQuotes(semaphore) +
                    ": no service admits uploads to port " + inQuotes(port) +
                    ", so this call may wait for ever; --timeout SECONDS bounds it\n");
    }
}

// Success when the service answered "finish"; timedOut when no outcome came
// within the timeout, and the call is then abandoned with the process.
ExitCode upload(const UploadArguments& arguments, Console& console) {
    console.out("upload port " + inQuotes(arguments.port) + " file " + inQuotes(arguments.file) +
                " parameter " + inQuotes(arguments.parameter) + "\n");
    // Owns its texts: on a timeout the call outlives this function, and the
    // service reads the texts from this process's memory.
    auto call = [port = arguments.port, file = arguments.file, parameter = arguments.parameter] {
        return observeCall(
            [&] { return SetUploadFileW(port.c_str(), file.c_str(), parameter.c_str()); });
    };
    com::VornDelvarine::protocol::CallOutcome outcome{};
    if (arguments.timeoutSeconds) {
        const std::optional<com::VornDelvarine::protocol::CallOutcome> returned =
            callWithin(millisecondsOf(*arguments.timeoutSeconds), std::move(call));
        if (!returned) {
            console.out(std::string(function) + ": no outcome within " +
                        secondsText(*arguments.timeoutSeconds) +
                        " s: no service admitted the upload to port " + inQuotes(arguments.port) +
                        " (or, once admitted, it got no answer); giving up. If diagnose passes "
                        "for this port, another caller may hold its turn, for up to the "
                        "service's admit timeout\n");
            return ExitCode::timedOut;
        }
        outcome = *returned;
    } else {
        warnIfNobodyAdmits(arguments.port, console);
        outcome = call();
    }
    console.out(describeOutcome(Operation::upload, outcome) + "\n");
    return outcome.result && outcome.lastError == ERROR_SUCCESS ? ExitCode::success
                                                                : ExitCode::callFailed;
}

using Kind = Option::Kind;
using Shown = Option::Shown;

constexpr Option options[] = {
    {Kind::seconds, Shown::optional, "--timeout", "SECONDS",
     "gives up when there is no outcome within SECONDS"},
    {Kind::text, Shown::required, "PORT", "", ""},
    {Kind::text, Shown::required, "FILE", "", ""},
    {Kind::text, Shown::required, "PARAMETER", "", ""},
};

ExitCode run(const Given& given, Console& console) {
    return upload({given.text("PORT"), given.text("FILE"), given.text("PARAMETER"),
                   given.seconds("--timeout")},
                  console);
}

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::callFailed, ExitCode::usage,
                                  ExitCode::timedOut, ExitCode::interrupted};

} // namespace

const Command uploadCommand = {
    "upload",
    "asks the service on PORT to upload FILE (SetUploadFileW); the call\n"
    "waits without a time limit until a service admits it",
    options,
    &run,
    exitCodes,
};

} // namespace kadrel::tools
