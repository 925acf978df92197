#include "tools/common/PrinterRegistration.h"

#include "base/SpoolerCalls.h"
#include "base/UniquePrinterHandle.h"
#include "tools/common/KnownPrinters.h"
#include "tools/common/LocalPorts.h"
#include "tools/common/OpenPrinter.h"
#include "tools/common/PrinterDrivers.h"
#include "tools/common/SameName.h"
#include "tools/common/SpoolerBlock.h"
#include "tools/common/SystemError.h"
#include "tools/common/ToolSpoolerCalls.h"

#include <windows.h>
#include <winspool.h>

#include <exception>
#include <string_view>
#include <system_error>

namespace kadrel::tools {
namespace {

using com::VornDelvarine::spoolerCalls;
using com::VornDelvarine::UniquePrinterHandle;

// The printer `name` as it is looked up: for use, the right that reading its
// port needs, so that a printer present already is found without the
// rights that changing it needs. None when the spooler does not know it;
// any other refusal is thrown.
UniquePrinterHandle existingPrinter(const std::wstring& name) {
    UniquePrinterHandle printer = openPrinter(name, {nullptr, nullptr, PRINTER_ACCESS_USE});
    if (!printer && ::GetLastError() != ERROR_INVALID_PRINTER_NAME) {
        throwLastError("OpenPrinterW");
    }
    return printer;
}

// Full access: registration replaces and deletes printers.
UniquePrinterHandle openFully(const std::wstring& name) noexcept {
    return openPrinter(name, {nullptr, nullptr, PRINTER_ALL_ACCESS});
}

void deletePrinter(const std::wstring& name) {
    const UniquePrinterHandle printer = openFully(name);
    if (!printer) {
        throwLastError("OpenPrinterW");
    }
    if (!spoolerCalls().deletePrinter(printer.get())) {
        throwLastError("DeletePrinter");
    }
}

void addPrinter(const std::wstring& name, const std::wstring& port, const std::wstring& driver) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<wchar_t*>(name.c_str());
    info.pPortName = const_cast<wchar_t*>(port.c_str());
    info.pDriverName = const_cast<wchar_t*>(driver.c_str());
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    const UniquePrinterHandle added(
        toolSpoolerCalls().addPrinter(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
    if (!added) {
        throwLastError("AddPrinterW");
    }
}

// Whether a printer's port names, one or several separated by commas, hold
// `port`.
bool holdsPort(std::wstring_view ports, std::wstring_view port) noexcept {
    if (sameIgnoringCase(ports, port)) {
        return true;
    }
    while (!ports.empty()) {
        const std::size_t comma = ports.find(L',');
        if (sameIgnoringCase(ports.substr(0, comma), port)) {
            return true;
        }
        ports.remove_prefix(comma == std::wstring_view::npos ? ports.size() : comma + 1);
    }
    return false;
}

// Whether a printer the spooler knows is on `port`; none, with the last
// error set, when its printers cannot be listed.
std::optional<bool> printerOnPort(const std::wstring& port) {
    bool found = false;
    const bool listed = forEachKnownPrinter<PRINTER_INFO_2W>(2, [&](const PRINTER_INFO_2W& info) {
        found = found || (info.pPortName != nullptr && holdsPort(info.pPortName, port));
    });
    if (!listed) {
        return std::nullopt;
    }
    return found;
}

} // namespace

std::optional<std::wstring> portOf(const UniquePrinterHandle& printer) {
    const std::optional<SpoolerBlock> block =
        readSpoolerBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return spoolerCalls().getPrinter(printer.get(), 2, buffer, size, needed);
        });
    if (!block || block->empty()) {
        throwLastError("GetPrinterW");
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(block->data());
    if (info->pPortName == nullptr) {
        return std::nullopt;
    }
    return std::wstring(info->pPortName);
}

Registered registerPrinter(const std::wstring& name, const std::wstring& port,
                           const std::optional<std::wstring>& driver) {
    Registered done;
    // Looked up first: Wine's AddPrinterW accepts a name that exists already.
    bool present = false;
    if (const UniquePrinterHandle existing = existingPrinter(name)) {
        if (portOf(existing) == port) {
            done.outcome = Registration::alreadyPresent;
            return done;
        }
        present = true;
    }
    // The driver before the port, so that a printer without a driver leaves
    // no port behind, and both before a printer present is deleted.
    done.driver = chooseDriver(driver);
    // From the port's look-up to the printer on it, as one step among the
    // tools' own registrations and removals.
    const PortsLock lock;
    done.portAdded = !spoolerListsPort(port) && addLocalPort(port);
    try {
        if (present) {
            deletePrinter(name);
            done.outcome = Registration::portChanged;
        }
        addPrinter(name, port, done.driver);
    } catch (...) {
        if (done.portAdded) {
            // The failure is what the caller is told; the port is only
            // taken back as far as it can be.
            try {
                deleteLocalPort(port);
            } catch (const std::exception&) {
            }
        }
        throw;
    }
    return done;
}

bool unregisterPrinter(const std::wstring& name) noexcept {
    const UniquePrinterHandle printer = openFully(name);
    return printer && spoolerCalls().deletePrinter(printer.get());
}

bool removeAddedPort(const std::wstring& port) noexcept {
    try {
        const PortsLock lock;
        const std::optional<bool> inUse = printerOnPort(port);
        if (!inUse) {
            return false;
        }
        if (!*inUse && spoolerListsPort(port)) {
            deleteLocalPort(port);
        }
        return true;
    } catch (const std::system_error& failure) {
        ::SetLastError(static_cast<DWORD>(failure.code().value()));
    } catch (const std::exception&) {
        ::SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    }
    return false;
}

} // namespace kadrel::tools
