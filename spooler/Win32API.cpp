#include "spooler/Win32API.h"

#include "base/SizeThenFill.h"
#include "base/SpoolerCalls.h"
#include "spooler/Win32APIException.h"

#include <cstdint>

// The spooler only reads the records, texts and bytes that these wrappers take
// as const; its declarations merely lack the const, hence the const_casts.

namespace com::VornDelvarine::win32api {

namespace {

// The exception's copy of the trace has the wrapper's entry (its trace name,
// the line of the failing call) on top of the caller's; the entry is popped
// before the throw, so that nothing is left for this frame to clean up as the
// exception leaves.
[[noreturn]] void throwFailure(StackTraceManager& caller, const char* traceName, std::uint32_t line,
                               Win32APIId id, Win32APIResult result, DWORD code) {
    throw exceptionAt<Win32APIException>(caller, traceName, line, id, result, code);
}

// For the calls that fail with a zero result and leave the reason in the
// thread's last-error value. `result` is the call's result, evaluated as the
// argument: nothing runs between the call and the read of the last error.
template <typename Result>
Result nonzeroOrThrow(StackTraceManager& caller, const char* traceName, std::uint32_t line,
                      Win32APIId id, Win32APIResultType type, Result result) {
    if (result == 0) {
        const DWORD code = ::GetLastError();
        throwFailure(caller, traceName, line, id, {type, 0}, code);
    }
    return result;
}

// For the size queries, whose call is expected to fail for want of a buffer.
// Its answer is the last-error value, whatever the call returned.
DWORD neededOrThrow(StackTraceManager& caller, const char* traceName, std::uint32_t line,
                    Win32APIId id, const SizeAnswer& answer) {
    if (answer.error != ERROR_INSUFFICIENT_BUFFER) {
        throwFailure(caller, traceName, line, id, {ResultType_bool, 0}, answer.error);
    }
    return answer.needed;
}

// For the printer-data calls, which return their status instead of setting
// the last-error value.
[[noreturn]] void throwStatus(StackTraceManager& caller, const char* traceName, std::uint32_t line,
                              Win32APIId id, DWORD status) {
    throwFailure(caller, traceName, line, id, {ResultType_INT32, status}, status);
}

} // namespace

void Win32API_OpenPrinter(StackTraceManager& manager, const wchar_t* printerName, HANDLE* printer,
                          const PRINTER_DEFAULTSW* defaults) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_OpenPrinter";
    nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::OpenPrinter, ResultType_bool,
                   spoolerCalls().openPrinter(const_cast<LPWSTR>(printerName), printer,
                                              const_cast<PRINTER_DEFAULTSW*>(defaults)));
}

DWORD Win32API_StartDocPrinter(StackTraceManager& manager, HANDLE printer, DWORD level,
                               const BYTE* docInfo) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_StartDocPrinter";
    return nonzeroOrThrow(
        manager, traceName, __LINE__, Win32APIId::StartDocPrinter, ResultType_UINT32,
        spoolerCalls().startDocPrinter(printer, level, const_cast<BYTE*>(docInfo)));
}

BOOL Win32API_StartPagePrinter(StackTraceManager& manager, HANDLE printer) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_StartPagePrinter";
    return nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::StartPagePrinter,
                          ResultType_bool, spoolerCalls().startPagePrinter(printer));
}

BOOL Win32API_EndPagePrinter(StackTraceManager& manager, HANDLE printer) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_EndPagePrinter";
    return nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::EndPagePrinter, ResultType_bool,
                          spoolerCalls().endPagePrinter(printer));
}

BOOL Win32API_EndDocPrinter(StackTraceManager& manager, HANDLE printer) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_EndDocPrinter";
    return nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::EndDocPrinter, ResultType_bool,
                          spoolerCalls().endDocPrinter(printer));
}

void Win32API_WritePrinter(StackTraceManager& manager, HANDLE printer, const void* bytes,
                           DWORD byteCount, DWORD* written) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_WritePrinter";
    nonzeroOrThrow(
        manager, traceName, __LINE__, Win32APIId::WritePrinter, ResultType_bool,
        spoolerCalls().writePrinter(printer, const_cast<void*>(bytes), byteCount, written));
}

void Win32API_GetPrinterDataEx(StackTraceManager& manager, HANDLE printer, const wchar_t* keyName,
                               const wchar_t* valueName, DWORD* type, BYTE* data, DWORD size,
                               DWORD* needed) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_GetPrinterDataEx";
    const DWORD status =
        spoolerCalls().getPrinterDataEx(printer, keyName, valueName, type, data, size, needed);
    if (status != ERROR_SUCCESS) {
        throwStatus(manager, traceName, __LINE__, Win32APIId::GetPrinterDataEx, status);
    }
}

DWORD Win32API_GetPrinterDataExSize(StackTraceManager& manager, HANDLE printer,
                                    const wchar_t* keyName, const wchar_t* valueName) {
    static constexpr char traceName[] =
        "com::VornDelvarine::win32api::Win32API_GetPrinterDataExSize";
    DWORD needed = 0;
    const DWORD status =
        spoolerCalls().getPrinterDataEx(printer, keyName, valueName, nullptr, nullptr, 0, &needed);
    // ERROR_SUCCESS is the answer for a value of zero length.
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA) {
        throwStatus(manager, traceName, __LINE__, Win32APIId::GetPrinterDataExSize, status);
    }
    return needed;
}

BOOL Win32API_DeletePrinter(StackTraceManager& manager, HANDLE printer) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_DeletePrinter";
    return nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::DeletePrinter, ResultType_bool,
                          spoolerCalls().deletePrinter(printer));
}

void Win32API_GetPrinter(StackTraceManager& manager, HANDLE printer, DWORD level, BYTE* buffer,
                         DWORD size, DWORD* needed) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_GetPrinter";
    nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::GetPrinter, ResultType_bool,
                   spoolerCalls().getPrinter(printer, level, buffer, size, needed));
}

DWORD Win32API_GetPrinterInfoSize(StackTraceManager& manager, HANDLE printer, DWORD level) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_GetPrinterInfoSize";
    // The answer is read from the last-error value, which querySize clears
    // before it asks.
    const SizeAnswer answer = querySize([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return spoolerCalls().getPrinter(printer, level, buffer, size, needed);
    });
    return neededOrThrow(manager, traceName, __LINE__, Win32APIId::GetPrinterInfoSize, answer);
}

BOOL Win32API_SetPrinter(StackTraceManager& manager, HANDLE printer, DWORD level,
                         const BYTE* record, DWORD command) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_SetPrinter";
    return nonzeroOrThrow(
        manager, traceName, __LINE__, Win32APIId::SetPrinter, ResultType_bool,
        spoolerCalls().setPrinter(printer, level, const_cast<BYTE*>(record), command));
}

void Win32API_GetJob(StackTraceManager& manager, HANDLE printer, DWORD jobId, DWORD level,
                     BYTE* buffer, DWORD size, DWORD* needed) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_GetJob";
    nonzeroOrThrow(manager, traceName, __LINE__, Win32APIId::GetJob, ResultType_bool,
                   spoolerCalls().getJob(printer, jobId, level, buffer, size, needed));
}

DWORD Win32API_GetJobInfoSize(StackTraceManager& manager, HANDLE printer, DWORD jobId,
                              DWORD level) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_GetJobInfoSize";
    // As in Win32API_GetPrinterInfoSize.
    const SizeAnswer answer = querySize([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return spoolerCalls().getJob(printer, jobId, level, buffer, size, needed);
    });
    return neededOrThrow(manager, traceName, __LINE__, Win32APIId::GetJobInfoSize, answer);
}

BOOL Win32API_SetJob(StackTraceManager& manager, HANDLE printer, DWORD jobId, DWORD level,
                     const BYTE* record, DWORD command) {
    static constexpr char traceName[] = "com::VornDelvarine::win32api::Win32API_SetJob";
    return nonzeroOrThrow(
        manager, traceName, __LINE__, Win32APIId::SetJob, ResultType_bool,
        spoolerCalls().setJob(printer, jobId, level, const_cast<BYTE*>(record), command));
}

} // namespace com::VornDelvarine::win32api
