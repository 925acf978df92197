#pragma once

#include "base/UniquePrinterHandle.h"
#include "core/CompilerAttributes.h"
#include "core/RefCounted.h"
#include "spooler/IWin32Printer.h"
#include "spooler/Win32API.h"

namespace com::VornDelvarine::win32api {

// Owns one open spooler printer handle and, while a document is being sent,
// the id of its print job. Created with `new (trace) Win32Printer(trace, name)`
// and handed at once to an InterfacePtr<IWin32Printer>.
class Win32Printer final : public RefCounted<IWin32Printer> {
public:
    // Opens the printer for full access with the data type "RAW"; there is no
    // second attempt with less. Throws the OpenPrinter Win32APIException.
    // Forced inline, as createInterface and the status query around it are: a
    // printer that cannot be opened is a status query's usual failure, and
    // on its way out to the exported function's catch an exception costs one
    // more structured exception raised for each frame that has a cleanup to
    // run (this one has the trace entry and the handle member). Inlined, they
    // are cleanups of the catching frame, which costs none.
    KADREL_FORCE_INLINE Win32Printer(StackTraceManager& trace, const wchar_t* printerName) {
        static constexpr char traceName[] =
            "com::VornDelvarine::win32api::Win32Printer::Win32Printer";
        Win32API_OpenPrinter(TRACE_ENTRY(trace), printerName, printer.put(), &rawFullAccess);
    }

    DWORD startDoc(StackTraceManager& trace, DWORD level, const BYTE* docInfo) override;
    BOOL startPage(StackTraceManager& trace) override;
    DWORD writePrinter(StackTraceManager& trace, const void* bytes, DWORD byteCount) override;
    BOOL endPage(StackTraceManager& trace) override;
    BOOL endDoc(StackTraceManager& trace) override;

    InterfacePtr<IPrinterInfo1Buffer> getPrinterInfo1(StackTraceManager& trace) override;
    InterfacePtr<IPrinterInfo2Buffer> getPrinterInfo2(StackTraceManager& trace) override;
    void setPrinterInfo2(StackTraceManager& trace, InterfacePtr<IPrinterInfo2Buffer> info) override;
    InterfacePtr<IPrinterInfo3Buffer> getPrinterInfo3(StackTraceManager& trace) override;
    void setPrinterInfo3(StackTraceManager& trace, InterfacePtr<IPrinterInfo3Buffer> info) override;
    InterfacePtr<IPrinterInfo4Buffer> getPrinterInfo4(StackTraceManager& trace) override;
    void setPrinterInfo4(StackTraceManager& trace, InterfacePtr<IPrinterInfo4Buffer> info) override;
    InterfacePtr<IPrinterInfo5Buffer> getPrinterInfo5(StackTraceManager& trace) override;
    void setPrinterInfo5(StackTraceManager& trace, InterfacePtr<IPrinterInfo5Buffer> info) override;
    InterfacePtr<IPrinterInfo6Buffer> getPrinterInfo6(StackTraceManager& trace) override;
    void setPrinterInfo6(StackTraceManager& trace, InterfacePtr<IPrinterInfo6Buffer> info) override;
    InterfacePtr<IPrinterInfo7Buffer> getPrinterInfo7(StackTraceManager& trace) override;
    void setPrinterInfo7(StackTraceManager& trace, InterfacePtr<IPrinterInfo7Buffer> info) override;
    InterfacePtr<IPrinterInfo8Buffer> getPrinterInfo8(StackTraceManager& trace) override;
    void setPrinterInfo8(StackTraceManager& trace, InterfacePtr<IPrinterInfo8Buffer> info) override;
    InterfacePtr<IPrinterInfo9Buffer> getPrinterInfo9(StackTraceManager& trace) override;
    void setPrinterInfo9(StackTraceManager& trace, InterfacePtr<IPrinterInfo9Buffer> info) override;
    void setPrinterCommand(StackTraceManager& trace, DWORD command) override;

    InterfacePtr<IJobInfo1Buffer> getJobInfo1(StackTraceManager& trace, DWORD jobId) override;
    void setJobInfo1(StackTraceManager& trace, DWORD jobId, InterfacePtr<IJobInfo1Buffer> info,
                     DWORD command) override;
    InterfacePtr<IJobInfo2Buffer> getJobInfo2(StackTraceManager& trace, DWORD jobId) override;
    void setJobInfo2(StackTraceManager& trace, DWORD jobId, InterfacePtr<IJobInfo2Buffer> info,
                     DWORD command) override;
    void setJobInfo3(StackTraceManager& trace, DWORD jobId, InterfacePtr<IJobInfo3Buffer> info,
                     DWORD command) override;
    void setJobInfoCommand(StackTraceManager& trace, DWORD jobId, DWORD command) override;

    InterfacePtr<IMemoryBuffer> getPrinterDataEx(StackTraceManager& trace, const wchar_t* keyName,
                                                 const wchar_t* valueName, DWORD* type) override;
    BOOL deletePrinter(StackTraceManager& trace) override;

private:
    // Deletes an open document; then the handle's owner closes it. Reports
    // nothing.
    ~Win32Printer() override;

    // After a failed page or document call: the job is deleted, whatever
    // its id, and forgotten. The spooler's answer is ignored.
    void deleteCurrentJob() noexcept;

    // Runs one page or document call; when it throws a Win32APIException the
    // current job is deleted before the same exception goes on.
    template <class Call>
    auto deletingJobOnFailure(StackTraceManager& trace, const char* traceName, Call call);

    // Records are read by functions of their files (Win32PrinterRecords.cpp,
    // Win32PrinterJobs.cpp). Printer records are written without a command;
    // job records with the caller's.
    template <class T, const _InterfaceId* id>
    void writePrinterInfo(StackTraceManager& trace, const char* traceName, DWORD level,
                          const InterfacePtr<ITypedMemoryBuffer<T, id>>& info);
    template <class T, const _InterfaceId* id>
    void writeJobInfo(StackTraceManager& trace, const char* traceName, DWORD jobId, DWORD level,
                      const InterfacePtr<ITypedMemoryBuffer<T, id>>& info, DWORD command);

    // Every printer object is opened for raw output with full access.
    static const PRINTER_DEFAULTSW rawFullAccess;

    // Never empty in a constructed object.
    UniquePrinterHandle printer;
    DWORD currentJobId = 0;
};

} // namespace com::VornDelvarine::win32api
