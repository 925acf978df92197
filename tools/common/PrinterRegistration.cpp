#include "tools/common/PrinterRegistration.h"

#include "tools/common/PrinterHandle.h"
#include "tools/common/SpoolerApi.h"
#include "tools/common/SpoolerBlock.h"
#include "tools/common/SystemError.h"

#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

namespace kadrel::tools {
namespace {

// Wine's own driver, which every Wine prefix has. Windows has no wineps.drv:
// there AddPrinterDriverW fails, and so does the registration.
constexpr wchar_t driverName[] = L"Wine PostScript Driver";
constexpr wchar_t driverFile[] = L"wineps.drv";
constexpr wchar_t environment[] = L"Windows x64";

// Full access: registration replaces and deletes printers.
PrinterHandle openPrinter(const std::wstring& name) noexcept {
    return PrinterHandle::open(name, {nullptr, nullptr, PRINTER_ALL_ACCESS});
}

void installDriver() {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(driverName);
    driver.pEnvironment = const_cast<wchar_t*>(environment);
    driver.pDriverPath = const_cast<wchar_t*>(driverFile);
    driver.pDataFile = const_cast<wchar_t*>(driverFile);
    driver.pConfigFile = const_cast<wchar_t*>(driverFile);
    if (!::AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver)) &&
        ::GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
        throwLastError("AddPrinterDriverW");
    }
}

void addPrinter(const std::wstring& name, const std::wstring& port) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<wchar_t*>(name.c_str());
    info.pPortName = const_cast<wchar_t*>(port.c_str());
    info.pDriverName = const_cast<wchar_t*>(driverName);
    info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
    info.pDatatype = const_cast<wchar_t*>(L"RAW");
    const PrinterHandle added(::AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info)));
    if (!added) {
        throwLastError("AddPrinterW");
    }
}

} // namespace

std::optional<std::wstring> portOf(const PrinterHandle& printer) {
    const std::optional<SpoolerBlock> block =
        readSpoolerBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
            return spoolerApi().getPrinter(printer.get(), 2, buffer, size, needed);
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

Registration registerPrinter(const std::wstring& name, const std::wstring& port) {
    installDriver();
    // Looked up first: Wine's AddPrinterW accepts a name that exists already.
    Registration outcome = Registration::added;
    if (const PrinterHandle existing = openPrinter(name)) {
        if (portOf(existing) == port) {
            return Registration::alreadyPresent;
        }
        if (!::DeletePrinter(existing.get())) {
            throwLastError("DeletePrinter");
        }
        outcome = Registration::portChanged;
    }
    addPrinter(name, port);
    return outcome;
}

bool unregisterPrinter(const std::wstring& name) noexcept {
    const PrinterHandle printer = openPrinter(name);
    return printer && ::DeletePrinter(printer.get());
}

} // namespace kadrel::tools
