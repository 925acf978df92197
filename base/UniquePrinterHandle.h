#pragma once

#include "base/SpoolerCalls.h"
#include "base/UniqueResource.h"

namespace com::VornDelvarine {

// A spooler printer handle whose "none" is null, closed through the spooler
// call table: the printer object's and the tools' alike. Closing reports
// nothing: ClosePrinter's failure has no one to go to.
struct PrinterHandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type printer) noexcept { spoolerCalls().closePrinter(printer); }
};
using UniquePrinterHandle = UniqueResource<PrinterHandleTraits>;

} // namespace com::VornDelvarine
