#pragma once

#include "core/UniqueResource.h"

#include <windows.h>
#include <winspool.h>

#include <string>

namespace kadrel::tools {

// A spooler printer handle whose "none" is null, closed with ClosePrinter
// directly (the tools do not go through the library's call tables).
class PrinterHandle : public com::VornDelvarine::UniqueResource<
                          com::VornDelvarine::NullOrClosedBy<HANDLE, &::ClosePrinter>> {
public:
    using UniqueResource::UniqueResource;

    // The printer opened with OpenPrinterW and these defaults; none when the
    // spooler refuses (GetLastError tells why).
    static PrinterHandle open(const std::wstring& name, PRINTER_DEFAULTSW defaults) noexcept {
        // What a failed call leaves in the handle is not a printer to close.
        HANDLE printer = nullptr;
        const BOOL opened = ::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, &defaults);
        return PrinterHandle(opened ? printer : nullptr);
    }
};

} // namespace kadrel::tools
