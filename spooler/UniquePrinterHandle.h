#pragma once

#include "core/UniqueResource.h"
#include "spooler/SpoolerCalls.h"

namespace com::VornDelvarine::win32api {

// A spooler printer handle whose "none" is null, closed through the spooler
// call table. Closing reports nothing: ClosePrinter's failure has no one to
// go to.
struct PrinterHandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type printer) noexcept { spoolerCalls().closePrinter(printer); }
};
using UniquePrinterHandle = UniqueResource<PrinterHandleTraits>;

} // namespace com::VornDelvarine::win32api
