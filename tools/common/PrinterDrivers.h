#pragma once

#include <array>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kadrel::tools {

// Wine's own driver, which Wine's spooler installs from its wineps.drv.
inline constexpr std::wstring_view winePostScriptDriver = L"Wine PostScript Driver";

// The drivers a printer is registered with when none is named, the first
// one installed: those that Windows 10 and 11 install ("Microsoft Print To
// PDF" by default, the others where they are installed), then Wine's. The
// status query reads only the printer's port, so any driver serves it.
inline constexpr std::array<std::wstring_view, 4> windowsDrivers{
    L"Microsoft Print To PDF", L"Microsoft XPS Document Writer v4",
    L"Microsoft Software Printer Driver", L"Generic / Text Only"};

// No installed driver fits: what() says why, and names the installed ones.
class DriverUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The driver to register a printer with, in the spooler's spelling (its
// driver names do not tell case apart): `requested` when it is installed,
// or else the first installed one of windowsDrivers and Wine's PostScript
// driver. Wine's is installed when it is the one (asked for, or none of
// windowsDrivers is installed) and is not installed yet, as AddPrinterDriverW can only where
// the spooler has its file: under Wine. Throws DriverUnavailable when none
// fits; std::system_error with the spooler's error when the installed
// drivers cannot be listed or the installation is refused for want of
// rights (ERROR_ACCESS_DENIED).
std::wstring chooseDriver(const std::optional<std::wstring>& requested);

} // namespace kadrel::tools
