#include "spooler/Win32Printer.h"

#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

// The caller's handle is a by-value parameter of each operation: it is
// released when the operation returns, whether it succeeded or threw.

template <class T, const _InterfaceId* id>
void Win32Printer::writePrinterInfo(StackTraceManager& trace, const char* traceName, DWORD level,
                                    const InterfacePtr<ITypedMemoryBuffer<T, id>>& info) {
    // A printer record is never sent together with a command.
    const BYTE* const record = reinterpret_cast<const BYTE*>(info->getData(TRACE_ENTRY(trace)));
    Win32API_SetPrinter(TRACE_ENTRY(trace), printer, level, record, 0);
}

template <class T, const _InterfaceId* id>
void Win32Printer::writeJobInfo(StackTraceManager& trace, const char* traceName, DWORD jobId,
                                DWORD level, const InterfacePtr<ITypedMemoryBuffer<T, id>>& info,
                                DWORD command) {
    const BYTE* const record = reinterpret_cast<const BYTE*>(info->getData(TRACE_ENTRY(trace)));
    Win32API_SetJob(TRACE_ENTRY(trace), printer, jobId, level, record, command);
}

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
    Win32API_SetPrinter(TRACE_ENTRY(trace), printer, 0, nullptr, command);
}

void Win32Printer::setJobInfo1(StackTraceManager& trace, DWORD jobId,
                               InterfacePtr<IJobInfo1Buffer> info, DWORD command) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::setJobInfo1";
    writeJobInfo(trace, traceName, jobId, 1, info, command);
}

void Win32Printer::setJobInfo2(StackTraceManager& trace, DWORD jobId,
                               InterfacePtr<IJobInfo2Buffer> info, DWORD command) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::setJobInfo2";
    writeJobInfo(trace, traceName, jobId, 2, info, command);
}

void Win32Printer::setJobInfo3(StackTraceManager& trace, DWORD jobId,
                               InterfacePtr<IJobInfo3Buffer> info, DWORD command) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::setJobInfo3";
    writeJobInfo(trace, traceName, jobId, 3, info, command);
}

void Win32Printer::setJobInfoCommand(StackTraceManager& trace, DWORD jobId, DWORD command) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::setJobInfoCommand";
    Win32API_SetJob(TRACE_ENTRY(trace), printer, jobId, 0, nullptr, command);
}

} // namespace com::VornDelvarine::win32api
