/*
 * An application of kadrel's, written in C: it includes the public header and
 * calls each of the four functions through the import library, on paths that
 * need neither a printer nor the service.
 *
 * The exit code is 0 when every call gave its documented result and last
 * error, otherwise the number of the first call that did not; only then it
 * also prints a line saying so, since under Wine a program that died can
 * still exit with 0. Only Windows calls are used, no C runtime, so that the
 * same file also builds for the MSVC ABI with nothing but an entry point
 * beside it.
 */
#include <kadrel.h>

static const DWORD poisonError = 0xDEADBEEF;
static const BYTE poisonByte = 0xCC;

static const WCHAR unknownPrinterW[] = L"kadrel consumer: no such printer";
static const char unknownPrinterA[] = "kadrel consumer: no such printer";

/* Called with the function's result as its argument, so that the last error
 * is read before anything else can touch it. */
static BOOL failedWith(BOOL result, DWORD expectedError) {
    const DWORD error = GetLastError();
    return result == FALSE && error == expectedError;
}

/* The bytes are reached through volatile pointers so that the compiler does
 * not turn these loops into memset and memcmp, which the MSVC-ABI build,
 * having no C runtime, could not link. */
static void poison(PrinterStatusRecord* record) {
    volatile BYTE* bytes = (volatile BYTE*)record;
    for (size_t i = 0; i < sizeof *record; ++i) {
        bytes[i] = poisonByte;
    }
    SetLastError(poisonError);
}

static BOOL untouched(const PrinterStatusRecord* record) {
    const volatile BYTE* bytes = (const volatile BYTE*)record;
    for (size_t i = 0; i < sizeof *record; ++i) {
        if (bytes[i] != poisonByte) {
            return FALSE;
        }
    }
    return TRUE;
}

static int checkStatusQueries(void) {
    PrinterStatusRecord record;

    poison(&record);
    if (!failedWith(GetVornPrinterStatusW(NULL, &record), ERROR_INVALID_PARAMETER) ||
        !untouched(&record)) {
        return 1;
    }
    poison(&record);
    if (!failedWith(GetVornPrinterStatusW(unknownPrinterW, NULL), ERROR_INVALID_PARAMETER)) {
        return 2;
    }
    poison(&record);
    if (!failedWith(GetVornPrinterStatusW(unknownPrinterW, &record), ERROR_ACCESS_DENIED) ||
        !untouched(&record)) {
        return 3;
    }
    poison(&record);
    if (!failedWith(GetVornPrinterStatusA(NULL, &record), ERROR_INVALID_PARAMETER) ||
        !untouched(&record)) {
        return 4;
    }
    poison(&record);
    if (!failedWith(GetVornPrinterStatusA(unknownPrinterA, &record), ERROR_ACCESS_DENIED) ||
        !untouched(&record)) {
        return 5;
    }
    return 0;
}

/* Without a port name no upload is attempted, so no service is needed. */
static int checkUploadRequests(void) {
    SetLastError(poisonError);
    if (!failedWith(SetUploadFileW(NULL, L"C:\\file.prn", L"parameter"), ERROR_INVALID_PARAMETER)) {
        return 6;
    }
    SetLastError(poisonError);
    if (!failedWith(SetUploadFileA(NULL, "C:\\file.prn", "parameter"), ERROR_INVALID_PARAMETER)) {
        return 7;
    }
    return 0;
}

static const char everyCallPassed[] =
    "kadrel consumer: every call gave its documented result and last error\r\n";

int main(void) {
    int status = checkStatusQueries();
    if (status == 0) {
        status = checkUploadRequests();
    }
    if (status == 0) {
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), everyCallPassed, sizeof everyCallPassed - 1,
                  &written, NULL);
    }
    return status;
}
