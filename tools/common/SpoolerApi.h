#pragma once

#include <windows.h>
#include <winspool.h>

namespace kadrel::tools {

// The spooler functions through which the tools open printers and read
// their records and the list of printers, in one table, so that tests can
// stand in for answers that Wine's spooler cannot be made to give (a refusal
// of full access, a failed read, a list of their own). It starts out set to
// the real functions; the tools only read it. Registering and removing
// printers (Wine only) calls the spooler directly.
struct SpoolerApi {
    decltype(&::OpenPrinterW) openPrinter;
    decltype(&::ClosePrinter) closePrinter;
    decltype(&::GetPrinterW) getPrinter;
    decltype(&::EnumPrintersW) enumPrinters;
};

inline SpoolerApi& spoolerApi() noexcept {
    static SpoolerApi calls{&::OpenPrinterW, &::ClosePrinter, &::GetPrinterW, &::EnumPrintersW};
    return calls;
}

} // namespace kadrel::tools
