#include "spooler/Win32Printer.h"

#include "base/SizeThenFill.h"
#include "core/MemoryBuffer.h"
#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

InterfacePtr<IMemoryBuffer> Win32Printer::getPrinterDataEx(StackTraceManager& trace,
                                                           const wchar_t* keyName,
                                                           const wchar_t* valueName, DWORD* type) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterDataEx";
    // A value that grew since the size query fails the fill and is not asked
    // for again; one that shrank is delivered with its new length. Every
    // failure throws, so the read always gives the buffer.
    return readSizeThenFill(
        [&] {
            return Win32API_GetPrinterDataExSize(TRACE_ENTRY(trace), printer.get(), keyName,
                                                 valueName);
        },
        [&](DWORD needed) {
            return createInterface<IMemoryBuffer, MemoryBuffer>(TRACE_ENTRY(trace), needed);
        },
        [&](const InterfacePtr<IMemoryBuffer>& value, DWORD needed) {
            BYTE* const bytes = value->getBuffer(TRACE_ENTRY(trace));
            Win32API_GetPrinterDataEx(TRACE_ENTRY(trace), printer.get(), keyName, valueName, type,
                                      bytes, needed, &needed);
            value->setSize(TRACE_ENTRY(trace), needed);
            return true;
        });
}

} // namespace com::VornDelvarine::win32api
