#pragma once

#include "base/SpoolerCalls.h"
#include "base/UniquePrinterHandle.h"

#include <windows.h>
#include <winspool.h>

#include <string>

namespace kadrel::tools {

// The printer `name` opened with OpenPrinterW and these defaults, owned as the
// library owns its printers; none when the spooler refuses (GetLastError
// tells why).
inline com::VornDelvarine::UniquePrinterHandle openPrinter(const std::wstring& name,
                                                           PRINTER_DEFAULTSW defaults) noexcept {
    // What a failed call leaves in the handle is not a printer to close.
    HANDLE printer = nullptr;
    const BOOL opened = com::VornDelvarine::spoolerCalls().openPrinter(
        const_cast<wchar_t*>(name.c_str()), &printer, &defaults);
    return com::VornDelvarine::UniquePrinterHandle(opened ? printer : nullptr);
}

} // namespace kadrel::tools
