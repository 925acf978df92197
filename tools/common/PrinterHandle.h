#pragma once

#include "base/UniqueResource.h"
#include "tools/common/SpoolerApi.h"

#include <windows.h>
#include <winspool.h>

#include <string>

namespace kadrel::tools {

// A printer handle of the tools' spooler calls, whose "none" is null.
struct PrinterHandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type printer) noexcept { spoolerApi().closePrinter(printer); }
};

class PrinterHandle : public com::VornDelvarine::UniqueResource<PrinterHandleTraits> {
public:
    using UniqueResource::UniqueResource;

    // The printer opened with OpenPrinterW and these defaults; none when the
    // spooler refuses (GetLastError tells why).
    static PrinterHandle open(const std::wstring& name, PRINTER_DEFAULTSW defaults) noexcept {
        // What a failed call leaves in the handle is not a printer to close.
        HANDLE printer = nullptr;
        const BOOL opened =
            spoolerApi().openPrinter(const_cast<wchar_t*>(name.c_str()), &printer, &defaults);
        return PrinterHandle(opened ? printer : nullptr);
    }
};

} // namespace kadrel::tools
