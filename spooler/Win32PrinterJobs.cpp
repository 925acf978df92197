// The job information records of any job of the printer: read into a new
// buffer sized by the spooler, written back with the caller's command, and a
// job command without a record.

#include "spooler/Win32Printer.h"

#include "base/SizeThenFill.h"
#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

namespace {

// As a printer record is read (Win32PrinterRecords.cpp), for the record of
// job `jobId` at `level`.
template <class T, const _InterfaceId* id>
InterfacePtr<ITypedMemoryBuffer<T, id>> readJobInfo(StackTraceManager& trace, const char* traceName,
                                                    HANDLE printer, DWORD jobId, DWORD level) {
    using Info = InterfacePtr<ITypedMemoryBuffer<T, id>>;
    return readSizeThenFill(
        [&] { return Win32API_GetJobInfoSize(TRACE_ENTRY(trace), printer, jobId, level); },
        [&](DWORD needed) {
            return createInterface<ITypedMemoryBuffer<T, id>, TypedMemoryBuffer<T, id>>(
                TRACE_ENTRY(trace), needed);
        },
        [&](const Info& info, DWORD needed) {
            BYTE* const record = reinterpret_cast<BYTE*>(info->getData(TRACE_ENTRY(trace)));
            Win32API_GetJob(TRACE_ENTRY(trace), printer, jobId, level, record, needed, &needed);
            return true;
        });
}

} // namespace

template <class T, const _InterfaceId* id>
void Win32Printer::writeJobInfo(StackTraceManager& trace, const char* traceName, DWORD jobId,
                                DWORD level, const InterfacePtr<ITypedMemoryBuffer<T, id>>& info,
                                DWORD command) {
    const BYTE* const record = reinterpret_cast<const BYTE*>(info->getData(TRACE_ENTRY(trace)));
    Win32API_SetJob(TRACE_ENTRY(trace), printer.get(), jobId, level, record, command);
}

InterfacePtr<IJobInfo1Buffer> Win32Printer::getJobInfo1(StackTraceManager& trace, DWORD jobId) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::getJobInfo1";
    return readJobInfo<JOB_INFO_1W, &IID_Managed_JOB_INFO_1>(trace, traceName, printer.get(), jobId,
                                                             1);
}

InterfacePtr<IJobInfo2Buffer> Win32Printer::getJobInfo2(StackTraceManager& trace, DWORD jobId) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::getJobInfo2";
    return readJobInfo<JOB_INFO_2W, &IID_Managed_JOB_INFO_2>(trace, traceName, printer.get(), jobId,
                                                             2);
}

// The caller's handle is a by-value parameter of each operation: it is
// released when the operation returns, whether it succeeded or threw.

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
    Win32API_SetJob(TRACE_ENTRY(trace), printer.get(), jobId, 0, nullptr, command);
}

} // namespace com::VornDelvarine::win32api
