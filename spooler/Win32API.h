#pragma once

#include "core/StackTraceManager.h"

#include <windows.h>
#include <winspool.h>

// One wrapper per spooler call. Each makes exactly that call with the
// arguments it was given and throws a Win32APIException when the call fails,
// with the wrapper's own name on top of the exception's trace. On success the
// caller's trace is left untouched. Records and texts that the spooler only
// reads are taken as pointers to const.

namespace com::VornDelvarine::win32api {

void Win32API_OpenPrinter(StackTraceManager& manager, const wchar_t* printerName, HANDLE* printer,
                          const PRINTER_DEFAULTSW* defaults);

// Returns the job id.
DWORD Win32API_StartDocPrinter(StackTraceManager& manager, HANDLE printer, DWORD level,
                               const BYTE* docInfo);

BOOL Win32API_StartPagePrinter(StackTraceManager& manager, HANDLE printer);
BOOL Win32API_EndPagePrinter(StackTraceManager& manager, HANDLE printer);
BOOL Win32API_EndDocPrinter(StackTraceManager& manager, HANDLE printer);

// The number of bytes written goes to *written; a short write is no failure.
void Win32API_WritePrinter(StackTraceManager& manager, HANDLE printer, const void* bytes,
                           DWORD byteCount, DWORD* written);

// Any status but ERROR_SUCCESS fails, ERROR_MORE_DATA included; the status is
// the exception's result value and error code.
void Win32API_GetPrinterDataEx(StackTraceManager& manager, HANDLE printer, const wchar_t* keyName,
                               const wchar_t* valueName, DWORD* type, BYTE* data, DWORD size,
                               DWORD* needed);

// The bytes the value needs, for ERROR_SUCCESS as for ERROR_MORE_DATA.
DWORD Win32API_GetPrinterDataExSize(StackTraceManager& manager, HANDLE printer,
                                    const wchar_t* keyName, const wchar_t* valueName);

BOOL Win32API_DeletePrinter(StackTraceManager& manager, HANDLE printer);

void Win32API_GetPrinter(StackTraceManager& manager, HANDLE printer, DWORD level, BYTE* buffer,
                         DWORD size, DWORD* needed);

// The bytes the record of `level` needs: the spooler's answer to a call
// without a buffer, which must fail with ERROR_INSUFFICIENT_BUFFER.
DWORD Win32API_GetPrinterInfoSize(StackTraceManager& manager, HANDLE printer, DWORD level);

BOOL Win32API_SetPrinter(StackTraceManager& manager, HANDLE printer, DWORD level,
                         const BYTE* record, DWORD command);

void Win32API_GetJob(StackTraceManager& manager, HANDLE printer, DWORD jobId, DWORD level,
                     BYTE* buffer, DWORD size, DWORD* needed);

// As Win32API_GetPrinterInfoSize, for the job record of `level`.
DWORD Win32API_GetJobInfoSize(StackTraceManager& manager, HANDLE printer, DWORD jobId, DWORD level);

BOOL Win32API_SetJob(StackTraceManager& manager, HANDLE printer, DWORD jobId, DWORD level,
                     const BYTE* record, DWORD command);

} // namespace com::VornDelvarine::win32api
