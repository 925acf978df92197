#include "tools/cli/AddPrinterCommand.h"

#include "tools/common/PrinterDrivers.h"
#include "tools/common/PrinterRegistration.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemError.h"

#include <windows.h>

#include <optional>
#include <string>

namespace kadrel::tools {
namespace {

struct AddPrinterArguments {
    std::wstring name;
    std::wstring port;
    // --driver: none takes the first installed of the usual ones.
    std::optional<std::wstring> driver;
};

std::string outcome(const Registered& done) {
    const std::string driver = " with driver " + inQuotes(done.driver);
    switch (done.outcome) {
    case Registration::added:
        return "added" + driver;
    case Registration::alreadyPresent:
        return "already present";
    case Registration::portChanged:
        return "registered again on this port" + driver;
    }
    return {};
}

// A failed call as the line says it. A caller without administrator
// rights, or one whose rights an unelevated prompt holds back, is refused
// every call that changes the spooler's printers, drivers and ports with the
// one error, which is said as what it means.
std::string failed(const CallFailure& failure) {
    const std::string error = " failed, error " + std::to_string(failure.code().value());
    if (failure.code().value() == ERROR_ACCESS_DENIED) {
        return "it needs administrator rights: run kadrel-cli from an elevated prompt (" +
               std::string(failure.call()) + error + ")";
    }
    return failure.what() + error;
}

// Success when the printer is there on the port.
ExitCode addPrinter(const AddPrinterArguments& arguments, Console& console) {
    const std::string name = inQuotes(arguments.name);
    try {
        const Registered done = registerPrinter(arguments.name, arguments.port, arguments.driver);
        console.out("printer " + name + " on port " + inQuotes(arguments.port) + ": " +
                    outcome(done) + "\n");
        return ExitCode::success;
    } catch (const DriverUnavailable& unavailable) {
        console.out("cannot register printer " + name + ": " + unavailable.what() + "\n");
    } catch (const CallFailure& failure) {
        console.out("cannot register printer " + name + ": " + failed(failure) + "\n");
    }
    return ExitCode::callFailed;
}

using Kind = Option::Kind;
using Shown = Option::Shown;

constexpr Option options[] = {
    {Kind::text, Shown::optional, "--driver", "NAME",
     "registers it with this installed driver instead"},
    {Kind::text, Shown::required, "NAME", "", ""},
    {Kind::text, Shown::required, "PORT", "", ""},
};

ExitCode run(const Given& given, Console& console) {
    return addPrinter({given.text("NAME"), given.text("PORT"), given.optionalText("--driver")},
                      console);
}

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::callFailed, ExitCode::usage};

} // namespace

const Command addPrinterCommand = {
    "add-printer",
    "registers a printer on PORT; idempotent. A PORT that the spooler\n"
    "does not list is added first, as a local port. Its driver is the\n"
    "first installed of \"Microsoft Print To PDF\", \"Microsoft XPS Document\n"
    "Writer v4\", \"Microsoft Software Printer Driver\", \"Generic / Text\n"
    "Only\" and Wine's PostScript driver (installed under Wine). It needs\n"
    "administrator rights: on Windows, an elevated prompt",
    options,
    &run,
    exitCodes,
};

} // namespace kadrel::tools
