/*
 * kadrel: client library of the printer status-monitor service.
 *
 * The library never talks to a printer itself. It asks the status-monitor
 * service, a separate program, over named pipes whose names end in the
 * printer's port name:
 *
 *   status pipe       \\.\pipe\vorndelvarineprinterstatus.<port>
 *   upload pipe       \\.\pipe\vorndelvarineprinterupload.<port>
 *   upload semaphore  vorndelvarineprinteruploadsemaphore<port>
 *                     (at most the first 224 characters of <port>; no
 *                     namespace prefix, so the caller's session's object:
 *                     see SetUploadFileW)
 *
 * Windows collapses "." and ".." segments of such names, so a port name any
 * of whose segments, split at '\' and '/' and with trailing spaces removed,
 * is made only of dots (".", "..", "...") would name another pipe, or a file.
 * Such a port is refused with ERROR_INVALID_NAME (123) before any pipe or
 * semaphore is used. Every other port name, "\\server\share", "a\b", "a.b"
 * and "..a" among them, is used as it is.
 *
 * Every function returns 1 (TRUE) or 0 (FALSE) and sets the thread's
 * last-error value on every path, 0 included: read it with GetLastError()
 * right after the call. No function keeps state between calls, starts a
 * thread or lets an exception escape; all may be called from any number of
 * threads at once.
 *
 * kadrel.dll exports the four functions under these undecorated names. Link
 * an application with libkadrel.dll.a (MinGW) or kadrel.lib (MSVC); the
 * header is plain C and serves C and C++ alike.
 *
 * kadrel.dll stays loaded until the process ends: it pins itself when it is
 * first loaded, and FreeLibrary then only lowers its load count. A host may
 * load and free it any number of times; the C++ runtime inside it takes one
 * TLS slot for the whole process, however often it is loaded.
 *
 * On Windows (64-bit Windows 10 and 11) two limits follow from the design:
 * the status query needs the printer's Manage Printers permission (see
 * GetVornPrinterStatusW), and the upload semaphore lives in the caller's
 * session (see SetUploadFileW). The semaphore keeps cooperating callers
 * apart; it is no defence against a hostile program of the same user. So
 * far the library has been built and tested under Wine only: these limits
 * are read from Windows' documentation and have not yet been seen on a
 * Windows machine.
 */
#ifndef KADREL_H
#define KADREL_H

#include <stddef.h>
#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Only the library's own objects define KADREL_BUILD: its exports are listed
 * in kadrel.def, so its definitions need no declaration specifier. */
#if defined(KADREL_BUILD)
#define KADREL_API
#else
#define KADREL_API __declspec(dllimport)
#endif

/*
 * kadrel's version, which is this header's and that of the kadrel.dll it
 * comes with. KADREL_VERSION is MAJOR * 10000 + MINOR * 100 + PATCH (10000
 * for 1.0.0; minor and patch stay below 100), for tests such as
 * #if KADREL_VERSION >= 10100. The version of the DLL that a program has
 * loaded is in that file's version resource (GetFileVersionInfoW).
 */
#define KADREL_VERSION_MAJOR 1
#define KADREL_VERSION_MINOR 0
#define KADREL_VERSION_PATCH 0
#define KADREL_VERSION                                                                             \
    (KADREL_VERSION_MAJOR * 10000 + KADREL_VERSION_MINOR * 100 + KADREL_VERSION_PATCH)

/*
 * The printer status as the service reports it: 140 bytes, little-endian.
 * The values are the service's: what each one means is for the service to
 * say, and the library gives them no meaning of its own. They are copied
 * unchanged from the service's 192-byte status reply.
 */
typedef struct PrinterStatusRecord {
    DWORD value0;     /* 0x00 */
    DWORD value1;     /* 0x04 */
    DWORD value2;     /* 0x08 */
    DWORD value3;     /* 0x0C */
    DWORD value4;     /* 0x10 */
    DWORD value5;     /* 0x14 */
    DWORD value6;     /* 0x18 */
    DWORD value7;     /* 0x1C */
    DWORD value8;     /* 0x20 */
    DWORD value9;     /* 0x24 */
    DWORD value10;    /* 0x28 */
    DWORD value11;    /* 0x2C */
    DWORD value12;    /* 0x30 */
    DWORD value13;    /* 0x34 */
    DWORD value14;    /* 0x38 */
    DWORD value15;    /* 0x3C */
    DWORD value16;    /* 0x40 */
    BYTE byte0;       /* 0x44 */
    BYTE byte1;       /* 0x45 */
    BYTE reserved[2]; /* 0x46, never written by the library */
    DWORD dataLength; /* 0x48, number of valid bytes in data, 0 to 64 */
    BYTE data[64];    /* 0x4C, bytes beyond dataLength are left as they were */
} PrinterStatusRecord;

/*
 * The layout is fixed by the service's reply and must not depend on the
 * compiler or its packing options: every field lies on its natural alignment,
 * so no packing pragma is needed, and the offsets are checked wherever the
 * language can (static_assert is a keyword in C++ and comes from <assert.h> in
 * C11).
 */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L)
#ifndef __cplusplus
#include <assert.h>
#endif
static_assert(offsetof(PrinterStatusRecord, value0) == 0x00, "PrinterStatusRecord.value0");
static_assert(offsetof(PrinterStatusRecord, value1) == 0x04, "PrinterStatusRecord.value1");
static_assert(offsetof(PrinterStatusRecord, value2) == 0x08, "PrinterStatusRecord.value2");
static_assert(offsetof(PrinterStatusRecord, value3) == 0x0C, "PrinterStatusRecord.value3");
static_assert(offsetof(PrinterStatusRecord, value4) == 0x10, "PrinterStatusRecord.value4");
static_assert(offsetof(PrinterStatusRecord, value5) == 0x14, "PrinterStatusRecord.value5");
static_assert(offsetof(PrinterStatusRecord, value6) == 0x18, "PrinterStatusRecord.value6");
static_assert(offsetof(PrinterStatusRecord, value7) == 0x1C, "PrinterStatusRecord.value7");
static_assert(offsetof(PrinterStatusRecord, value8) == 0x20, "PrinterStatusRecord.value8");
static_assert(offsetof(PrinterStatusRecord, value9) == 0x24, "PrinterStatusRecord.value9");
static_assert(offsetof(PrinterStatusRecord, value10) == 0x28, "PrinterStatusRecord.value10");
static_assert(offsetof(PrinterStatusRecord, value11) == 0x2C, "PrinterStatusRecord.value11");
static_assert(offsetof(PrinterStatusRecord, value12) == 0x30, "PrinterStatusRecord.value12");
static_assert(offsetof(PrinterStatusRecord, value13) == 0x34, "PrinterStatusRecord.value13");
static_assert(offsetof(PrinterStatusRecord, value14) == 0x38, "PrinterStatusRecord.value14");
static_assert(offsetof(PrinterStatusRecord, value15) == 0x3C, "PrinterStatusRecord.value15");
static_assert(offsetof(PrinterStatusRecord, value16) == 0x40, "PrinterStatusRecord.value16");
static_assert(offsetof(PrinterStatusRecord, byte0) == 0x44, "PrinterStatusRecord.byte0");
static_assert(offsetof(PrinterStatusRecord, byte1) == 0x45, "PrinterStatusRecord.byte1");
static_assert(offsetof(PrinterStatusRecord, reserved) == 0x46, "PrinterStatusRecord.reserved");
static_assert(offsetof(PrinterStatusRecord, dataLength) == 0x48, "PrinterStatusRecord.dataLength");
static_assert(offsetof(PrinterStatusRecord, data) == 0x4C, "PrinterStatusRecord.data");
static_assert(sizeof(PrinterStatusRecord) == 140, "PrinterStatusRecord is 140 bytes");
#endif

/*
 * GetVornPrinterStatusW: the current status of a printer.
 *
 * printerName   NUL-terminated printer name as the spooler knows it.
 * statusRecord  the caller's record; written only when the call returns 1.
 *
 * The library opens the printer through the spooler, reads its port name and
 * sends the service's status pipe of that port the request text "status"
 * (7 bytes, with its NUL). It waits up to 1000 ms for the pipe to appear.
 *
 * Returns 1 with last error 0 when the record was filled. Otherwise 0, the
 * record untouched, and last error:
 *   ERROR_INVALID_PARAMETER (87)  printerName or statusRecord is NULL.
 *   ERROR_ACCESS_DENIED (5)       the printer is unknown or cannot be opened
 *                                 with full access (see Rights below), its
 *                                 level-2 information (which holds the port
 *                                 name) could not be read, it has no port
 *                                 name, or memory ran out.
 *   ERROR_FILE_NOT_FOUND (2)      no status pipe for the port within 1000 ms:
 *                                 the service is not running for it.
 *   ERROR_NOT_READY (21)          the service's reply was not usable: shorter
 *                                 than 192 bytes, all zero, or with a data
 *                                 length above 64.
 *   ERROR_MORE_DATA (234)         the reply was longer than 192 bytes.
 *   ERROR_INVALID_NAME (123)      the printer's port name would leave the pipe
 *                                 namespace (see above); no pipe was called.
 *   any other value               the pipe call's own error.
 *
 * Rights: the printer is opened with PRINTER_ALL_ACCESS, and no second
 * attempt is made with less. That is the printer's Manage Printers
 * permission, which by default only administrators hold, and only in an
 * elevated process: for a standard user, or an administrator without
 * elevation, the call returns 0 with ERROR_ACCESS_DENIED (5) unless the
 * printer's permissions grant it (its properties, Security tab, the user or
 * group, "Manage this printer").
 *
 * Limits that the service's side sets:
 *   - A service that reads the request and never answers holds the call
 *     without a time limit: the pipe call waits for the reply.
 *   - A status pipe in byte mode makes the pipe call fail with
 *     ERROR_INVALID_PARAMETER (87), the same value as a NULL argument.
 *   - A status pipe that this caller may not write to makes the pipe call
 *     fail with ERROR_ACCESS_DENIED (5), the same value as a printer that
 *     cannot be opened. A pipe made with default security lets only
 *     elevated administrators, the system and its owner write: another
 *     account's pipe refuses, and so does an elevated process's pipe a
 *     caller without elevation.
 *   - statusRecord must be writable memory: a record in read-only memory
 *     faults in the caller's process when the call succeeds, as the output of
 *     any Windows function would.
 */
KADREL_API BOOL WINAPI GetVornPrinterStatusW(LPCWSTR printerName,
                                             PrinterStatusRecord* statusRecord);

/*
 * GetVornPrinterStatusA: as GetVornPrinterStatusW. Each byte of printerName
 * becomes the UTF-16 code unit of the same value (0xE9 is U+00E9), whatever
 * the process's locale or code page. Fails with ERROR_ACCESS_DENIED (5) when
 * the wide copy cannot be allocated.
 */
KADREL_API BOOL WINAPI GetVornPrinterStatusA(LPCSTR printerName, PrinterStatusRecord* statusRecord);

/*
 * SetUploadFileW: asks the service to upload a file to the printer on a port
 * and waits for its answer.
 *
 * portName         NUL-terminated port name; the only text the library reads.
 * filePath         passed on, not read: the service receives its address.
 * uploadParameter  passed on, not read: the service receives its address.
 *
 * Callers that name the same port are admitted one at a time by the upload
 * semaphore, which the service releases; the wait for it has no time limit.
 * The service then receives one 16-byte message: the address of filePath and
 * the address of uploadParameter in the calling process, each a 64-bit
 * little-endian value (0 for NULL). Both texts must stay valid and unchanged
 * until the call returns. The service answers "finish" when the upload is
 * done.
 *
 * Returns 1 when the service answered, with last error
 *   0                             the answer was "finish" (with or without a
 *                                 NUL, or a leading part of it);
 *   1                             the service answered something else.
 * Otherwise 0 and last error:
 *   ERROR_INVALID_PARAMETER (87)  portName is NULL.
 *   ERROR_NOT_READY (21)          the service answered with no bytes.
 *   ERROR_FILE_NOT_FOUND (2)      no upload pipe for the port within 1000 ms
 *                                 of the call's start.
 *   ERROR_BROKEN_PIPE (109),
 *   ERROR_BAD_PIPE (230)          the pipe was still broken or bad 60000 ms
 *                                 after the call's start.
 *   ERROR_MORE_DATA (234)         the answer was longer than 260 bytes.
 *   ERROR_INVALID_NAME (123)      portName would leave the pipe namespace (see
 *                                 above); refused before any wait.
 *   ERROR_ACCESS_DENIED (5)       memory ran out.
 *   any other value               the pipe call's own error.
 *
 * Sessions: the semaphore's name has no namespace prefix, so it names an
 * object of the caller's own session (Local\). A service that runs as a
 * Windows service, in session 0, and makes the semaphore there is never seen
 * by a caller in session 1: that caller makes a semaphore of its own, which
 * nobody releases, and waits for ever. Such a service must make the
 * semaphore in each caller's session, or run in it.
 *
 * Exclusion is between cooperating processes: any program of the same user
 * can release the semaphore or change its access rules. Then several
 * uploads are admitted at once, or, when the caller can neither open nor
 * make the semaphore, none waits (see below).
 *
 * Limits that the service's side sets:
 *   - With no service for the port nobody releases the semaphore, and the
 *     call waits for ever. The 1000 ms limit above is for a caller that was
 *     admitted but finds no upload pipe; like the 60000 ms one, it counts
 *     from the call's start, the wait included.
 *   - A service that reads the request and never answers holds the call
 *     without a time limit: the pipe call waits for the reply.
 *   - An upload pipe in byte mode makes the pipe call fail with
 *     ERROR_INVALID_PARAMETER (87), the same value as a NULL portName.
 *   - Admission is the service's semaphore. If no semaphore can be made under
 *     its name (an object of another kind holds the name, the port holds a
 *     '\', or its security does not let this caller open it), the call is
 *     not held back and goes straight to the pipe.
 *   - An upload pipe that this caller may not write to makes the pipe call
 *     fail with ERROR_ACCESS_DENIED (5), the same value as memory running
 *     out; default security refuses as for the status pipe.
 *   - An upload happens at least once, not exactly once, across a restart of
 *     the service: a pipe that breaks is tried again for up to 60000 ms, and
 *     the library cannot know whether the service that broke had read the
 *     request, so the next service may receive it again. Likewise a failure
 *     result (ERROR_BROKEN_PIPE, or the service's closing without an answer)
 *     does not prove that nothing was uploaded.
 */
KADREL_API BOOL WINAPI SetUploadFileW(LPCWSTR portName, LPCWSTR filePath, LPCWSTR uploadParameter);

/*
 * SetUploadFileA: as SetUploadFileW, with narrow texts. Each byte becomes the
 * UTF-16 code unit of the same value, whatever the process's locale or code
 * page; the service receives the addresses of these wide copies, which live
 * until the call returns. NULL texts are passed on as NULL. Fails with
 * ERROR_ACCESS_DENIED (5) when a wide copy cannot be allocated.
 */
KADREL_API BOOL WINAPI SetUploadFileA(LPCSTR portName, LPCSTR filePath, LPCSTR uploadParameter);

#ifdef __cplusplus
}
#endif

#endif /* KADREL_H */
