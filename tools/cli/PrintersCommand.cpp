#include "tools/cli/PrintersCommand.h"

#include "tools/cli/JsonText.h"
#include "tools/cli/ServiceObjects.h"
#include "tools/common/KnownPrinters.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemText.h"

#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {
namespace {

struct PrintersArguments {
    bool json = false;
};

struct Printer {
    std::wstring name;
    std::optional<std::wstring> port;
};

// Empty, with the last error set, when the list cannot be read.
std::optional<std::vector<Printer>> printersWithPorts() {
    std::vector<Printer> printers;
    const bool read = forEachKnownPrinter<PRINTER_INFO_2W>(2, [&](const PRINTER_INFO_2W& info) {
        Printer printer{info.pPrinterName != nullptr ? info.pPrinterName : L"", {}};
        if (info.pPortName != nullptr) {
            printer.port = info.pPortName;
        }
        printers.push_back(std::move(printer));
    });
    if (!read) {
        return std::nullopt;
    }
    return printers;
}

// What the line says of a port's service.
std::string served(const std::wstring& port) {
    if (leavesPipeNamespace(port)) {
        return "the library refuses this port name: it would leave the pipe namespace";
    }
    const PortObjects objects = portObjects(port);
    if (objects.allPresent()) {
        return "served";
    }
    if (pipeWithoutSemaphore(objects.uploadPipe, objects.uploadSemaphore)) {
        return namesTheSemaphoreDoesNotMatch;
    }
    std::string text;
    const auto note = [&text](const char* what, const Presence& presence) {
        if (presence.kind == Presence::Kind::present) {
            return;
        }
        text += std::string(text.empty() ? "" : ", ") +
                (presence.kind == Presence::Kind::absent
                     ? std::string("no ") + what
                     : std::string(what) + " cannot be looked for: " + errorText(presence.error));
    };
    note("status pipe", objects.statusPipe);
    note("upload pipe", objects.uploadPipe);
    note("upload semaphore", objects.uploadSemaphore);
    const bool none = objects.statusPipe.kind == Presence::Kind::absent &&
                      objects.uploadPipe.kind == Presence::Kind::absent &&
                      objects.uploadSemaphore.kind == Presence::Kind::absent;
    return none ? "not served: no service serves this port" : "served in part: " + text;
}

// true, false, or null when it cannot be told.
void addPresence(JsonObject& object, std::string_view key, const Presence& presence) {
    if (presence.kind == Presence::Kind::unknown) {
        object.null(key);
    } else {
        object.boolean(key, presence.kind == Presence::Kind::present);
    }
}

JsonObject toJson(const Printer& printer) {
    JsonObject object;
    object.text("name", printer.name);
    if (!printer.port) {
        object.null("port");
        return object;
    }
    object.text("port", *printer.port);
    if (leavesPipeNamespace(*printer.port)) {
        object.boolean("portRefused", true);
        return object;
    }
    const PortObjects objects = portObjects(*printer.port);
    addPresence(object, "statusPipe", objects.statusPipe);
    addPresence(object, "uploadPipe", objects.uploadPipe);
    addPresence(object, "uploadSemaphore", objects.uploadSemaphore);
    return object;
}

// A service's pipes are looked for without connecting and its semaphore
// opened and closed, never waited on, as diagnose does. Success when the
// list could be read.
ExitCode listPrinters(const PrintersArguments& arguments, Console& console) {
    const std::optional<std::vector<Printer>> printers = printersWithPorts();
    if (!printers) {
        console.err("kadrel-cli printers: the spooler's printers cannot be listed: " +
                    errorText(::GetLastError()) + "\n");
        return ExitCode::callFailed;
    }
    if (arguments.json) {
        std::vector<JsonObject> list;
        for (const Printer& printer : *printers) {
            list.push_back(toJson(printer));
        }
        console.out(jsonArray(list) + "\n");
        return ExitCode::success;
    }
    if (printers->empty()) {
        console.out("the spooler knows no printer: register one with kadrel-cli add-printer "
                    "NAME PORT\n");
    }
    for (const Printer& printer : *printers) {
        console.out("printer " + inQuotes(printer.name) +
                    (printer.port
                         ? " on port " + inQuotes(*printer.port) + ": " + served(*printer.port)
                         : std::string(": no port name")) +
                    "\n");
    }
    return ExitCode::success;
}

using Kind = Option::Kind;
using Shown = Option::Shown;

constexpr Option options[] = {
    {Kind::flag, Shown::optional, "--json", "",
     "prints one JSON array: for each printer its name,\n"
     "port, statusPipe, uploadPipe and uploadSemaphore"},
};

ExitCode run(const Given& given, Console& console) {
    return listPrinters({given.has("--json")}, console);
}

constexpr ExitCode exitCodes[] = {ExitCode::success, ExitCode::callFailed, ExitCode::usage};

} // namespace

const Command printersCommand = {
    "printers",
    "lists every printer the spooler knows with its port, and whether a\n"
    "service serves that port (its pipes and semaphore are looked for,\n"
    "never used)",
    options,
    &run,
    exitCodes,
};

} // namespace kadrel::tools
