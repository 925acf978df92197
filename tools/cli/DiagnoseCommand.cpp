#include "tools/cli/DiagnoseCommand.h"

#include "kadrel.h"

#include "tools/cli/ErrorMeaning.h"
#include "tools/cli/ServiceObjects.h"
#include "tools/common/KnownPrinters.h"
#include "tools/common/ObservedCall.h"
#include "tools/common/OpenPrinter.h"
#include "tools/common/PrinterRegistration.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace kadrel::tools {
namespace {

using com::VornDelvarine::UniquePrinterHandle;

// Enough to recognise a misspelt name among them.
constexpr std::size_t printersShown = 5;

// The lines of one walk, and whether any step failed.
class Walk {
public:
    explicit Walk(Console& console) noexcept : console_(console) {}

    void passed(int step, const std::string& text) { print(step, "passed", text); }
    void failed(int step, const std::string& text) {
        print(step, "FAILED", text);
        anyFailed_ = true;
    }
    ExitCode exitCode() const noexcept {
        return anyFailed_ ? ExitCode::callFailed : ExitCode::success;
    }

private:
    // Each line is written, and so seen, as its step ends.
    void print(int step, const char* mark, const std::string& text) {
        console_.out("step " + std::to_string(step) + " " + mark + ": " + text + "\n");
    }
    Console& console_;
    bool anyFailed_ = false;
};

// The names of the printers the spooler knows, local and connected; empty
// with the last error set when the list cannot be read.
std::optional<std::vector<std::wstring>> knownPrinters() {
    std::vector<std::wstring> names;
    if (!forEachKnownPrinter<PRINTER_INFO_4W>(4, [&](const PRINTER_INFO_4W& info) {
            names.emplace_back(info.pPrinterName != nullptr ? info.pPrinterName : L"");
        })) {
        return std::nullopt;
    }
    return names;
}

std::string whatTheSpoolerKnows() {
    const std::optional<std::vector<std::wstring>> names = knownPrinters();
    if (!names) {
        return "; the printers it knows cannot be listed: " + errorText(::GetLastError());
    }
    if (names->empty()) {
        return "; it knows no printer at all: register one with kadrel-cli add-printer NAME PORT";
    }
    std::string text = "; it knows " + inQuotes(names->front());
    for (std::size_t i = 1; i < names->size() && i < printersShown; ++i) {
        text += ", " + inQuotes((*names)[i]);
    }
    if (names->size() > printersShown) {
        text += " and " + std::to_string(names->size() - printersShown) + " more";
    }
    return text;
}

// Step 3 for a port name the library refuses; false when it does.
bool portNameAccepted(Walk& walk, const std::wstring& port) {
    if (!leavesPipeNamespace(port)) {
        return true;
    }
    walk.failed(3, "port " + inQuotes(port) + ": " +
                       errorMeaning(Operation::status, ERROR_INVALID_NAME) +
                       " (the library answers 0 with last error 123, ERROR_INVALID_NAME); "
                       "register the printer on a port without a segment made only of dots");
    return false;
}

std::string lookupFailure(const char* what, const std::wstring& name, const Presence& presence) {
    return "the " + std::string(what) + " " + inQuotes(name) +
           " cannot be looked for: " + errorText(presence.error);
}

void checkStatusPipe(Walk& walk, const std::wstring& port) {
    const std::wstring pipe = statusPipeName(port);
    const Presence presence = pipePresence(pipe);
    switch (presence.kind) {
    case Presence::Kind::present:
        walk.passed(4, "the status pipe " + inQuotes(pipe) + " exists");
        return;
    case Presence::Kind::absent:
        walk.failed(4, "no status pipe " + inQuotes(pipe) +
                           ": no service serves this port; start the service for it: "
                           "kadrel-service --port " +
                           inQuotes(port));
        return;
    case Presence::Kind::unknown:
        walk.failed(4, lookupFailure("status pipe", pipe, presence));
        return;
    }
}

void checkUploadObjects(Walk& walk, const std::wstring& port) {
    const std::wstring pipe = uploadPipeName(port);
    const std::wstring semaphore = uploadSemaphoreName(port);
    const Presence pipePresent = pipePresence(pipe);
    const Presence semaphorePresent = semaphorePresence(semaphore);
    if (pipePresent.kind == Presence::Kind::present &&
        semaphorePresent.kind == Presence::Kind::present) {
        walk.passed(5, "the upload pipe " + inQuotes(pipe) + " and the upload semaphore " +
                           inQuotes(semaphore) +
                           " exist (an upload may still wait while another caller holds the "
                           "port's turn, for up to the service's admit timeout)");
        return;
    }
    std::vector<std::string> faults;
    if (pipePresent.kind == Presence::Kind::absent) {
        faults.push_back("no upload pipe " + inQuotes(pipe));
    } else if (pipePresent.kind == Presence::Kind::unknown) {
        faults.push_back(lookupFailure("upload pipe", pipe, pipePresent));
    }
    if (semaphorePresent.kind == Presence::Kind::absent) {
        faults.push_back("no upload semaphore " + inQuotes(semaphore));
    } else if (semaphorePresent.kind == Presence::Kind::unknown) {
        faults.push_back(lookupFailure("upload semaphore", semaphore, semaphorePresent));
    }
    std::string text = faults.front();
    for (std::size_t i = 1; i < faults.size(); ++i) {
        text += " and " + faults[i];
    }
    if (pipeWithoutSemaphore(pipePresent, semaphorePresent)) {
        walk.failed(5, text + ": " + namesTheSemaphoreDoesNotMatch);
        return;
    }
    // The library creates a missing semaphore with a count of 0 and waits
    // for a release that only a service gives.
    walk.failed(5, text + (semaphorePresent.kind == Presence::Kind::absent
                               ? ": an upload to this port would wait for ever (kadrel-cli "
                                 "upload --timeout SECONDS bounds it)"
                               : ": no service serves uploads on this port"));
}

void checkPort(Walk& walk, const std::wstring& port) {
    checkStatusPipe(walk, port);
    checkUploadObjects(walk, port);
}

// Steps 1 to 3; the port when the walk can go on.
std::optional<std::wstring> findPort(Walk& walk, const std::wstring& printer) {
    // Opened for use first, so that "unknown" and "not for you" are told apart.
    const UniquePrinterHandle forUse = openPrinter(printer, {nullptr, nullptr, PRINTER_ACCESS_USE});
    if (!forUse) {
        const DWORD error = ::GetLastError();
        walk.failed(
            1,
            error == ERROR_INVALID_PRINTER_NAME
                ? "the spooler does not know printer " + inQuotes(printer) + whatTheSpoolerKnows()
                : "the spooler cannot open printer " + inQuotes(printer) + ": " + errorText(error));
        return std::nullopt;
    }
    walk.passed(1, "the spooler knows printer " + inQuotes(printer));

    // The defaults the library opens the printer with.
    const UniquePrinterHandle full =
        openPrinter(printer, {const_cast<wchar_t*>(L"RAW"), nullptr, PRINTER_ALL_ACCESS});
    if (full) {
        walk.passed(2, "it opens with full access (PRINTER_ALL_ACCESS), as the library asks");
    } else {
        walk.failed(2, "it does not open with full access (PRINTER_ALL_ACCESS), as the library "
                       "asks: " +
                           errorText(::GetLastError()) +
                           "; the caller needs the right to administer the printer");
    }

    std::optional<std::wstring> port;
    try {
        port = portOf(full ? full : forUse);
    } catch (const std::system_error& failure) {
        walk.failed(3, "its level-2 information cannot be read: " +
                           errorText(static_cast<DWORD>(failure.code().value())));
        return std::nullopt;
    }
    if (!port) {
        walk.failed(3, "the spooler gives it no port name, so the library answers 5 "
                       "(ERROR_ACCESS_DENIED); register it on a port");
        return std::nullopt;
    }
    if (!portNameAccepted(walk, *port)) {
        return std::nullopt;
    }
    walk.passed(3, "its port is " + inQuotes(*port));
    return port;
}

// Success when every step passed.
ExitCode diagnosePrinter(const std::wstring& printer, Console& console) {
    console.out("diagnose printer " + inQuotes(printer) + "\n");
    Walk walk(console);
    const std::optional<std::wstring> port = findPort(walk, printer);
    if (!port) {
        return walk.exitCode();
    }
    checkPort(walk, *port);

    PrinterStatusRecord record{};
    const com::VornDelvarine::protocol::CallOutcome outcome =
        observeCall([&] { return GetVornPrinterStatusW(printer.c_str(), &record); });
    const std::string text = describeOutcome(Operation::status, outcome);
    if (outcome.result) {
        walk.passed(6, text);
    } else {
        walk.failed(6, text);
    }
    return walk.exitCode();
}

ExitCode diagnosePort(const std::wstring& port, Console& console) {
    console.out("diagnose port " + inQuotes(port) + "\n");
    Walk walk(console);
    if (portNameAccepted(walk, port)) {
        checkPort(walk, port);
    }
    return walk.exitCode();
}

using Kind = Option::Kind;
using Shown = Option::Shown;

constexpr Option options[] = {
    {Kind::text, Shown::required, "PRINTER", "", ""},
    {Kind::text, Shown::alternative, "--port", "PORT", "steps 4 and 5 for a port alone"},
};

ExitCode run(const Given& given, Console& console) {
    const std::optional<std::wstring> printer = given.optionalText("PRINTER");
    return printer ? diagnosePrinter(*printer, console)
                   : diagnosePort(given.text("--port"), console);
}

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::callFailed, ExitCode::usage};

} // namespace

const Command diagnoseCommand = {
    "diagnose",
    "walks the status query's steps and says which one fails and what to\n"
    "do: 1 the spooler knows the printer, 2 it opens with full access,\n"
    "3 its port, 4 the port's status pipe, 5 its upload pipe and upload\n"
    "semaphore, 6 one real status query",
    options,
    &run,
    exitCodes,
};

} // namespace kadrel::tools
