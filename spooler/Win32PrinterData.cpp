#include "spooler/Win32Printer.h"

#include "core/MemoryBuffer.h"
#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

InterfacePtr<IMemoryBuffer> Win32Printer::getPrinterDataEx(StackTraceManager& trace,
                                                           const wchar_t* keyName,
                                                           const wchar_t* valueName, DWORD* type) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterDataEx";
    DWORD needed =
        Win32API_GetPrinterDataExSize(TRACE_ENTRY(trace), printer.get(), keyName, valueName);
    InterfacePtr<IMemoryBuffer> value =
        createInterface<IMemoryBuffer, MemoryBuffer>(TRACE_ENTRY(trace), needed);
    // A value that grew since the size query fails here and is not asked for
    // again; one that shrank is delivered with its new length.
    BYTE* const bytes = value->getBuffer(TRACE_ENTRY(trace));
    Win32API_GetPrinterDataEx(TRACE_ENTRY(trace), printer.get(), keyName, valueName, type, bytes,
                              needed, &needed);
    value->setSize(TRACE_ENTRY(trace), needed);
    return value;
}

} // namespace com::VornDelvarine::win32api
