// The printer information records, levels 1 to 9: each is read into a new
// buffer sized by the spooler and written back from such a buffer (there is
// no writer for level 1), and a printer command goes without a record.

#include "spooler/Win32Printer.h"

#include "base/SizeThenFill.h"
#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

namespace {

// The record of `level`: a size query, a buffer of exactly that size and the
// fill, traced under the operation's name. The buffer is sized by the
// spooler's own answer, so it holds the record and everything its pointers
// refer to. When the answer grows between the two calls the fill fails and
// the buffer goes with the handle: no second try. Every failure throws, so
// the read always gives the buffer. A function of this file, not a member:
// its steps, lambdas of a function that no other file calls, are then inlined
// with the read also where the code is built for size (clang keeps those of a
// member template apart), and none is a frame of its own for an exception to
// unwind.
template <class T, const _InterfaceId* id>
InterfacePtr<ITypedMemoryBuffer<T, id>>
readPrinterInfo(StackTraceManager& trace, const char* traceName, HANDLE printer, DWORD level) {
    using Info = InterfacePtr<ITypedMemoryBuffer<T, id>>;
    return readSizeThenFill(
        [&] { return Win32API_GetPrinterInfoSize(TRACE_ENTRY(trace), printer, level); },
        [&](DWORD needed) {
            return createInterface<ITypedMemoryBuffer<T, id>, TypedMemoryBuffer<T, id>>(
                TRACE_ENTRY(trace), needed);
        },
        [&](const Info& info, DWORD needed) {
            BYTE* const record = reinterpret_cast<BYTE*>(info->getData(TRACE_ENTRY(trace)));
            Win32API_GetPrinter(TRACE_ENTRY(trace), printer, level, record, needed, &needed);
            return true;
        });
}

} // namespace

template <class T, const _InterfaceId* id>
void Win32Printer::writePrinterInfo(StackTraceManager& trace, const char* traceName, DWORD level,
                                    const InterfacePtr<ITypedMemoryBuffer<T, id>>& info) {
    // A printer record is never sent together with a command.
    const BYTE* const record = reinterpret_cast<const BYTE*>(info->getData(TRACE_ENTRY(trace)));
    Win32API_SetPrinter(TRACE_ENTRY(trace), printer.get(), level, record, 0);
}

InterfacePtr<IPrinterInfo1Buffer> Win32Printer::getPrinterInfo1(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo1";
    return readPrinterInfo<PRINTER_INFO_1W, &IID_Managed_PRINTER_INFO_1>(trace, traceName,
                                                                         printer.get(), 1);
}

InterfacePtr<IPrinterInfo2Buffer> Win32Printer::getPrinterInfo2(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo2";
    return readPrinterInfo<PRINTER_INFO_2W, &IID_Managed_PRINTER_INFO_2>(trace, traceName,
                                                                         printer.get(), 2);
}

InterfacePtr<IPrinterInfo3Buffer> Win32Printer::getPrinterInfo3(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo3";
    return readPrinterInfo<PRINTER_INFO_3, &IID_Managed_PRINTER_INFO_3>(trace, traceName,
                                                                        printer.get(), 3);
}

InterfacePtr<IPrinterInfo4Buffer> Win32Printer::getPrinterInfo4(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo4";
    return readPrinterInfo<PRINTER_INFO_4W, &IID_Managed_PRINTER_INFO_4>(trace, traceName,
                                                                         printer.get(), 4);
}

InterfacePtr<IPrinterInfo5Buffer> Win32Printer::getPrinterInfo5(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo5";
    return readPrinterInfo<PRINTER_INFO_5W, &IID_Managed_PRINTER_INFO_5>(trace, traceName,
                                                                         printer.get(), 5);
}

InterfacePtr<IPrinterInfo6Buffer> Win32Printer::getPrinterInfo6(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo6";
    return readPrinterInfo<PRINTER_INFO_6, &IID_Managed_PRINTER_INFO_6>(trace, traceName,
                                                                        printer.get(), 6);
}

InterfacePtr<IPrinterInfo7Buffer> Win32Printer::getPrinterInfo7(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo7";
    return readPrinterInfo<PRINTER_INFO_7W, &IID_Managed_PRINTER_INFO_7>(trace, traceName,
                                                                         printer.get(), 7);
}

InterfacePtr<IPrinterInfo8Buffer> Win32Printer::getPrinterInfo8(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo8";
    return readPrinterInfo<PRINTER_INFO_8W, &IID_Managed_PRINTER_INFO_8>(trace, traceName,
                                                                         printer.get(), 8);
}

InterfacePtr<IPrinterInfo9Buffer> Win32Printer::getPrinterInfo9(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo9";
    return readPrinterInfo<PRINTER_INFO_9W, &IID_Managed_PRINTER_INFO_9>(trace, traceName,
                                                                         printer.get(), 9);
}

// The caller's handle is a by-value parameter of each operation: it is
// released when the operation returns, whether it succeeded or threw.

void Win32Printer::setPrinterInfo2(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo2Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo2";
    writePrinterInfo(trace, traceName, 2, info);
}

void Win32Printer::setPrinterInfo3(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo3Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo3";
    writePrinterInfo(trace, traceName, 3, info);
}

void Win32Printer::setPrinterInfo4(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo4Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo4";
    writePrinterInfo(trace, traceName, 4, info);
}

void Win32Printer::setPrinterInfo5(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo5Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo5";
    writePrinterInfo(trace, traceName, 5, info);
}

void Win32Printer::setPrinterInfo6(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo6Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo6";
    writePrinterInfo(trace, traceName, 6, info);
}

void Win32Printer::setPrinterInfo7(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo7Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo7";
    writePrinterInfo(trace, traceName, 7, info);
}

void Win32Printer::setPrinterInfo8(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo8Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo8";
    writePrinterInfo(trace, traceName, 8, info);
}

void Win32Printer::setPrinterInfo9(StackTraceManager& trace,
                                   InterfacePtr<IPrinterInfo9Buffer> info) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterInfo9";
    writePrinterInfo(trace, traceName, 9, info);
}

void Win32Printer::setPrinterCommand(StackTraceManager& trace, DWORD command) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setPrinterCommand";
    Win32API_SetPrinter(TRACE_ENTRY(trace), printer.get(), 0, nullptr, command);
}

} // namespace com::VornDelvarine::win32api
