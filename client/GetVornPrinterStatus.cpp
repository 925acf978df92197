#include "kadrel.h"

#include "client/ExportedCall.h"
#include "client/PipeName.h"
#include "client/StatusPipe.h"
#include "client/WideCopy.h"
#include "core/CompilerAttributes.h"
#include "core/InterfacePtr.h"
#include "core/StackTrace.h"
#include "core/StackTraceManager.h"
#include "protocol/PortName.h"
#include "protocol/ServiceProtocol.h"
#include "spooler/Win32Printer.h"

#include <string_view>

namespace com::VornDelvarine::client {
namespace {

// Throws whatever the framework throws before the exchange, and
// std::bad_alloc for a pipe name too long to be built in place; the exported
// function turns all of it into ERROR_ACCESS_DENIED. Forced inline into the
// exported function, whose frame holds the catch: there this function's
// trace entries, the printer's block and the handles are cleaned up by the
// catching frame, while in a frame of its own each failure would raise one
// more structured exception on its way out.
KADREL_FORCE_INLINE inline CallOutcome queryStatus(const wchar_t* printerName,
                                                   PrinterStatusRecord* statusRecord) {
    static constexpr char traceName[] = "GetVornPrinterStatusW";
    if (printerName == nullptr || statusRecord == nullptr) {
        return {FALSE, ERROR_INVALID_PARAMETER};
    }
    StackTrace trace;
    StackTraceManager root(trace);

    // The spooler only reads the name, so the caller's text is passed on as
    // it is: a copy would be one more allocation for nothing.
    const InterfacePtr<win32api::IWin32Printer> printer =
        createInterface<win32api::IWin32Printer, win32api::Win32Printer>(TRACE_ENTRY(root),
                                                                         printerName);
    const InterfacePtr<win32api::IPrinterInfo2Buffer> info =
        printer->getPrinterInfo2(TRACE_ENTRY(root));
    const PRINTER_INFO_2W* const record = info->getData(TRACE_ENTRY(root));
    if (record->pPortName == nullptr) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    // Whoever configured the printer chose its port name.
    const protocol::PortNameScan scan = protocol::scanPortName(record->pPortName);
    if (scan.leavesPipeNamespace) {
        return {FALSE, ERROR_INVALID_NAME};
    }
    const std::wstring_view port = scan.name;

    // The printer stays open across the exchange; the buffer and then the
    // printer are released as this function returns.
    const PipeName pipeName(protocol::statusPipePrefix, port);
    return queryStatusPipe(pipeName.c_str(), *statusRecord);
}

} // namespace
} // namespace com::VornDelvarine::client

using com::VornDelvarine::client::runExported;

extern "C" BOOL WINAPI GetVornPrinterStatusW(LPCWSTR printerName,
                                             PrinterStatusRecord* statusRecord) {
    // Forced inline, with queryStatus in it, into this frame, which holds
    // runExported's catch (why: see queryStatus).
    return runExported([&]() KADREL_FORCE_INLINE {
        return com::VornDelvarine::client::queryStatus(printerName, statusRecord);
    });
}

extern "C" BOOL WINAPI GetVornPrinterStatusA(LPCSTR printerName,
                                             PrinterStatusRecord* statusRecord) {
    return runExported([&] {
        const com::VornDelvarine::client::WideCopies<1> name({printerName});
        return com::VornDelvarine::client::outcomeOf(GetVornPrinterStatusW(name[0], statusRecord));
    });
}
