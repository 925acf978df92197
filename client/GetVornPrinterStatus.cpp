#include "kadrel.h"

// The status query is not built yet: it answers "not implemented".
extern "C" BOOL WINAPI GetVornPrinterStatusW(LPCWSTR, PrinterStatusRecord*) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

extern "C" BOOL WINAPI GetVornPrinterStatusA(LPCSTR, PrinterStatusRecord*) {
    ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}
