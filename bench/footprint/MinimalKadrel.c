/*
 * The four functions of kadrel.dll as the least C code makes them, for the
 * benchmark's footprint table: the same exports and the same system calls
 * (those of bench/Baselines.cpp: the printer opened with full access, its
 * level-2 record read, one status pipe call; the upload semaphore made,
 * waited on and closed, one upload pipe call), with no framework, no
 * retries, no checks of the reply and no C++ runtime. The benchmark loads it
 * and kadrel.dll, each in a fresh process, to show what the library's own
 * code and the runtime inside it add to a host's load time and memory. It is
 * not a kadrel.dll: it is never installed, and no caller should use it.
 */
#include <windows.h>
#include <winspool.h>

static const WCHAR statusPrefix[] = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";
static const WCHAR uploadPrefix[] = L"\\\\.\\pipe\\vorndelvarineprinterupload.";
static const WCHAR semaphorePrefix[] = L"vorndelvarineprinteruploadsemaphore";

/* prefix and text joined into name, MAX_PATH characters at most. */
static BOOL joined(WCHAR* name, const WCHAR* prefix, const WCHAR* text) {
    if (lstrlenW(prefix) + lstrlenW(text) >= MAX_PATH) {
        return FALSE;
    }
    lstrcpyW(name, prefix);
    lstrcatW(name, text);
    return TRUE;
}

static BOOL failed(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL WINAPI GetVornPrinterStatusW(LPCWSTR printerName, void* statusRecord) {
    WCHAR raw[] = L"RAW";
    PRINTER_DEFAULTSW defaults = {raw, NULL, PRINTER_ALL_ACCESS};
    HANDLE printer = NULL;
    DWORD needed = 0;
    BYTE* record;
    WCHAR pipe[MAX_PATH];
    char request[] = "status";
    BYTE reply[192];
    DWORD read = 0;
    BOOL answered;
    if (printerName == NULL || statusRecord == NULL) {
        return failed(ERROR_INVALID_PARAMETER);
    }
    if (!OpenPrinterW((LPWSTR)printerName, &printer, &defaults)) {
        return failed(ERROR_ACCESS_DENIED);
    }
    GetPrinterW(printer, 2, NULL, 0, &needed);
    record = needed != 0 ? (BYTE*)HeapAlloc(GetProcessHeap(), 0, needed) : NULL;
    if (record == NULL || !GetPrinterW(printer, 2, record, needed, &needed) ||
        ((PRINTER_INFO_2W*)record)->pPortName == NULL ||
        !joined(pipe, statusPrefix, ((PRINTER_INFO_2W*)record)->pPortName)) {
        HeapFree(GetProcessHeap(), 0, record);
        ClosePrinter(printer);
        return failed(ERROR_ACCESS_DENIED);
    }
    answered = CallNamedPipeW(pipe, request, sizeof request, reply, sizeof reply, &read, 1000);
    HeapFree(GetProcessHeap(), 0, record);
    ClosePrinter(printer);
    if (!answered) {
        return failed(GetLastError());
    }
    CopyMemory(statusRecord, reply, 140);
    return TRUE;
}

BOOL WINAPI SetUploadFileW(LPCWSTR portName, LPCWSTR filePath, LPCWSTR uploadParameter) {
    WCHAR pipe[MAX_PATH];
    WCHAR semaphoreName[MAX_PATH];
    ULONGLONG request[2];
    char reply[260];
    DWORD read = 0;
    HANDLE semaphore;
    if (portName == NULL) {
        return failed(ERROR_INVALID_PARAMETER);
    }
    if (!joined(pipe, uploadPrefix, portName) ||
        !joined(semaphoreName, semaphorePrefix, portName)) {
        return failed(ERROR_ACCESS_DENIED);
    }
    request[0] = (ULONGLONG)(ULONG_PTR)filePath;
    request[1] = (ULONGLONG)(ULONG_PTR)uploadParameter;
    semaphore = CreateSemaphoreW(NULL, 0, 1, semaphoreName);
    WaitForSingleObject(semaphore, INFINITE);
    CloseHandle(semaphore);
    if (!CallNamedPipeW(pipe, request, sizeof request, reply, sizeof reply, &read,
                        NMPWAIT_USE_DEFAULT_WAIT)) {
        return failed(GetLastError());
    }
    return failed(read != 0 ? ERROR_SUCCESS : ERROR_NOT_READY) || read != 0;
}

/* Each byte to the UTF-16 code unit of the same value, into a block of the
 * process heap; NULL stays NULL. */
static WCHAR* widened(LPCSTR text) {
    int length = 0;
    WCHAR* wide;
    int i;
    if (text == NULL) {
        return NULL;
    }
    length = lstrlenA(text);
    wide = (WCHAR*)HeapAlloc(GetProcessHeap(), 0, (SIZE_T)(length + 1) * sizeof(WCHAR));
    if (wide != NULL) {
        for (i = 0; i <= length; ++i) {
            wide[i] = (WCHAR)(BYTE)text[i];
        }
    }
    return wide;
}

BOOL WINAPI GetVornPrinterStatusA(LPCSTR printerName, void* statusRecord) {
    WCHAR* name = widened(printerName);
    const BOOL result = GetVornPrinterStatusW(name, statusRecord);
    const DWORD error = GetLastError();
    HeapFree(GetProcessHeap(), 0, name);
    SetLastError(error);
    return result;
}

BOOL WINAPI SetUploadFileA(LPCSTR portName, LPCSTR filePath, LPCSTR uploadParameter) {
    WCHAR* port = widened(portName);
    WCHAR* file = widened(filePath);
    WCHAR* parameter = widened(uploadParameter);
    const BOOL result = SetUploadFileW(port, file, parameter);
    const DWORD error = GetLastError();
    HeapFree(GetProcessHeap(), 0, port);
    HeapFree(GetProcessHeap(), 0, file);
    HeapFree(GetProcessHeap(), 0, parameter);
    SetLastError(error);
    return result;
}
