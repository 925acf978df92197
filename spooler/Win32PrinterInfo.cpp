#include "spooler/Win32Printer.h"

#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

template <class T, const _InterfaceId* id>
using IBuffer = ITypedMemoryBuffer<T, id>;

// The buffer is sized by the spooler's own answer, so it holds the record and
// everything its pointers refer to. When the answer grows between the two
// calls the fill fails and the buffer goes with the handle: no second try.
template <class T, const _InterfaceId* id>
InterfacePtr<ITypedMemoryBuffer<T, id>>
Win32Printer::readPrinterInfo(StackTraceManager& trace, const char* traceName, DWORD level) {
    DWORD needed = Win32API_GetPrinterInfoSize(TRACE_ENTRY(trace), printer, level);
    auto info =
        createInterface<IBuffer<T, id>, TypedMemoryBuffer<T, id>>(TRACE_ENTRY(trace), needed);
    BYTE* const record = reinterpret_cast<BYTE*>(info->getData(TRACE_ENTRY(trace)));
    Win32API_GetPrinter(TRACE_ENTRY(trace), printer, level, record, needed, &needed);
    return info;
}

template <class T, const _InterfaceId* id>
InterfacePtr<ITypedMemoryBuffer<T, id>> Win32Printer::readJobInfo(StackTraceManager& trace,
                                                                  const char* traceName,
                                                                  DWORD jobId, DWORD level) {
    DWORD needed = Win32API_GetJobInfoSize(TRACE_ENTRY(trace), printer, jobId, level);
    auto info =
        createInterface<IBuffer<T, id>, TypedMemoryBuffer<T, id>>(TRACE_ENTRY(trace), needed);
    BYTE* const record = reinterpret_cast<BYTE*>(info->getData(TRACE_ENTRY(trace)));
    Win32API_GetJob(TRACE_ENTRY(trace), printer, jobId, level, record, needed, &needed);
    return info;
}

InterfacePtr<IPrinterInfo1Buffer> Win32Printer::getPrinterInfo1(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo1";
    return readPrinterInfo<PRINTER_INFO_1W, &IID_Managed_PRINTER_INFO_1>(trace, traceName, 1);
}

InterfacePtr<IPrinterInfo2Buffer> Win32Printer::getPrinterInfo2(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo2";
    return readPrinterInfo<PRINTER_INFO_2W, &IID_Managed_PRINTER_INFO_2>(trace, traceName, 2);
}

InterfacePtr<IPrinterInfo3Buffer> Win32Printer::getPrinterInfo3(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo3";
    return readPrinterInfo<PRINTER_INFO_3, &IID_Managed_PRINTER_INFO_3>(trace, traceName, 3);
}

InterfacePtr<IPrinterInfo4Buffer> Win32Printer::getPrinterInfo4(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo4";
    return readPrinterInfo<PRINTER_INFO_4W, &IID_Managed_PRINTER_INFO_4>(trace, traceName, 4);
}

InterfacePtr<IPrinterInfo5Buffer> Win32Printer::getPrinterInfo5(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo5";
    return readPrinterInfo<PRINTER_INFO_5W, &IID_Managed_PRINTER_INFO_5>(trace, traceName, 5);
}

InterfacePtr<IPrinterInfo6Buffer> Win32Printer::getPrinterInfo6(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo6";
    return readPrinterInfo<PRINTER_INFO_6, &IID_Managed_PRINTER_INFO_6>(trace, traceName, 6);
}

InterfacePtr<IPrinterInfo7Buffer> Win32Printer::getPrinterInfo7(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo7";
    return readPrinterInfo<PRINTER_INFO_7W, &IID_Managed_PRINTER_INFO_7>(trace, traceName, 7);
}

InterfacePtr<IPrinterInfo8Buffer> Win32Printer::getPrinterInfo8(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo8";
    return readPrinterInfo<PRINTER_INFO_8W, &IID_Managed_PRINTER_INFO_8>(trace, traceName, 8);
}

InterfacePtr<IPrinterInfo9Buffer> Win32Printer::getPrinterInfo9(StackTraceManager& trace) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32Printer::getPrinterInfo9";
    return readPrinterInfo<PRINTER_INFO_9W, &IID_Managed_PRINTER_INFO_9>(trace, traceName, 9);
}

InterfacePtr<IJobInfo1Buffer> Win32Printer::getJobInfo1(StackTraceManager& trace, DWORD jobId) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::getJobInfo1";
    return readJobInfo<JOB_INFO_1W, &IID_Managed_JOB_INFO_1>(trace, traceName, jobId, 1);
}

InterfacePtr<IJobInfo2Buffer> Win32Printer::getJobInfo2(StackTraceManager& trace, DWORD jobId) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::getJobInfo2";
    return readJobInfo<JOB_INFO_2W, &IID_Managed_JOB_INFO_2>(trace, traceName, jobId, 2);
}

} // namespace com::VornDelvarine::win32api
