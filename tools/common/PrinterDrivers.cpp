#include "tools/common/PrinterDrivers.h"

#include "tools/common/Quoted.h"
#include "tools/common/SameName.h"
#include "tools/common/SpoolerNames.h"
#include "tools/common/SystemError.h"
#include "tools/common/ToolSpoolerCalls.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kadrel::tools {
namespace {

constexpr wchar_t wineDriverFile[] = L"wineps.drv";
constexpr wchar_t environment[] = L"Windows x64";

// The drivers of the spooler's own environment.
std::vector<std::wstring> installedDrivers() {
    return spoolerNames<DRIVER_INFO_1W>(
        [](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
            return toolSpoolerCalls().enumPrinterDrivers(nullptr, nullptr, 1, buffer, size, needed,
                                                         count);
        },
        "EnumPrinterDriversW");
}

std::optional<std::wstring> installedAs(const std::vector<std::wstring>& installed,
                                        std::wstring_view driver) {
    const auto found =
        std::find_if(installed.begin(), installed.end(),
                     [&](const std::wstring& name) { return sameIgnoringCase(name, driver); });
    if (found == installed.end()) {
        return std::nullopt;
    }
    return *found;
}

// Installs Wine's PostScript driver: ERROR_SUCCESS once it is installed, or
// else why not. A refusal for want of rights is thrown, as it holds for
// every driver.
DWORD installWineDriver() {
    DRIVER_INFO_3W driver{};
    const std::wstring name(winePostScriptDriver);
    driver.cVersion = 3;
    driver.pName = const_cast<wchar_t*>(name.c_str());
    driver.pEnvironment = const_cast<wchar_t*>(environment);
    driver.pDriverPath = const_cast<wchar_t*>(wineDriverFile);
    driver.pDataFile = const_cast<wchar_t*>(wineDriverFile);
    driver.pConfigFile = const_cast<wchar_t*>(wineDriverFile);
    if (toolSpoolerCalls().addPrinterDriver(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) {
        return ERROR_SUCCESS;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_ACCESS_DENIED) {
        throwSystemError(error, "AddPrinterDriverW");
    }
    return error == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED ? ERROR_SUCCESS : error;
}

// "A", "A and B", "A, B and C", each quoted.
template <class Names>
std::string listed(const Names& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + inQuotes(names[i]);
    }
    return text;
}

std::string theInstalled(const std::vector<std::wstring>& installed) {
    return installed.empty() ? "no driver is installed"
                             : "the installed drivers are " + listed(installed);
}

} // namespace

std::wstring chooseDriver(const std::optional<std::wstring>& requested) {
    const std::vector<std::wstring> installed = installedDrivers();
    if (requested) {
        if (std::optional<std::wstring> found = installedAs(installed, *requested)) {
            return *found;
        }
        if (sameIgnoringCase(*requested, winePostScriptDriver) &&
            installWineDriver() == ERROR_SUCCESS) {
            return std::wstring(winePostScriptDriver);
        }
        throw DriverUnavailable("driver " + inQuotes(*requested) + " is not installed; " +
                                theInstalled(installed));
    }
    for (const std::wstring_view driver : windowsDrivers) {
        if (std::optional<std::wstring> found = installedAs(installed, driver)) {
            return *found;
        }
    }
    if (std::optional<std::wstring> found = installedAs(installed, winePostScriptDriver)) {
        return *found;
    }
    const DWORD error = installWineDriver();
    if (error == ERROR_SUCCESS) {
        return std::wstring(winePostScriptDriver);
    }
    throw DriverUnavailable("none of the drivers it uses is installed (" + listed(windowsDrivers) +
                            "), and Wine's PostScript driver cannot be installed here "
                            "(AddPrinterDriverW failed, error " +
                            std::to_string(error) + "); " + theInstalled(installed) +
                            (installed.empty() ? "" : ": name one with --driver NAME"));
}

} // namespace kadrel::tools
