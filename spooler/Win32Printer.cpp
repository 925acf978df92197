#include "spooler/Win32Printer.h"

#include "base/SpoolerCalls.h"
#include "spooler/Win32API.h"
#include "spooler/Win32APIException.h"

namespace com::VornDelvarine::win32api {

const PRINTER_DEFAULTSW Win32Printer::rawFullAccess{const_cast<LPWSTR>(L"RAW"), nullptr,
                                                    PRINTER_ALL_ACCESS};

// The job goes first, while the handle is still open: the member `printer`
// closes it after this body.
Win32Printer::~Win32Printer() {
    if (currentJobId != 0) {
        spoolerCalls().setJob(printer.get(), currentJobId, 0, nullptr, JOB_CONTROL_DELETE);
    }
}

void Win32Printer::deleteCurrentJob() noexcept {
    spoolerCalls().setJob(printer.get(), currentJobId, 0, nullptr, JOB_CONTROL_DELETE);
    currentJobId = 0;
}

template <class Call>
auto Win32Printer::deletingJobOnFailure(StackTraceManager& trace, const char* traceName,
                                        Call call) {
    try {
        return call();
    } catch (const IWin32APIException&) {
        {
            const StackTraceManager cleanup(trace.getStackTrace(), traceName, __LINE__);
            deleteCurrentJob();
        }
        throw;
    }
}

DWORD Win32Printer::startDoc(StackTraceManager& trace, DWORD level, const BYTE* docInfo) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::startDoc";
    // A failure leaves the job id as it was and deletes nothing.
    currentJobId = Win32API_StartDocPrinter(TRACE_ENTRY(trace), printer.get(), level, docInfo);
    return currentJobId;
}

BOOL Win32Printer::startPage(StackTraceManager& trace) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::startPage";
    return deletingJobOnFailure(trace, traceName, [&] {
        return Win32API_StartPagePrinter(TRACE_ENTRY(trace), printer.get());
    });
}

DWORD Win32Printer::writePrinter(StackTraceManager& trace, const void* bytes, DWORD byteCount) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::writePrinter";
    return deletingJobOnFailure(trace, traceName, [&] {
        DWORD written = 0;
        Win32API_WritePrinter(TRACE_ENTRY(trace), printer.get(), bytes, byteCount, &written);
        // A short write is the caller's to judge.
        return written;
    });
}

BOOL Win32Printer::endPage(StackTraceManager& trace) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::endPage";
    return deletingJobOnFailure(trace, traceName, [&] {
        return Win32API_EndPagePrinter(TRACE_ENTRY(trace), printer.get());
    });
}

BOOL Win32Printer::endDoc(StackTraceManager& trace) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::endDoc";
    return deletingJobOnFailure(trace, traceName, [&] {
        const BOOL ended = Win32API_EndDocPrinter(TRACE_ENTRY(trace), printer.get());
        currentJobId = 0;
        return ended;
    });
}

BOOL Win32Printer::deletePrinter(StackTraceManager& trace) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32Printer::deletePrinter";
    // The handle stays open; the last release closes it as usual.
    return Win32API_DeletePrinter(TRACE_ENTRY(trace), printer.get());
}

} // namespace com::VornDelvarine::win32api
