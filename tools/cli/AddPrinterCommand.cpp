#include "tools/cli/AddPrinterCommand.h"

#include "tools/common/PrinterDrivers.h"
#include "tools/common/PrinterRegistration.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemError.h"

#include <windows.h>

#include <string>

namespace kadrel::tools {
namespace {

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

} // namespace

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

} // namespace kadrel::tools
