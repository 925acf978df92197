#pragma once

#include <windows.h>
#include <winspool.h>

namespace com::VornDelvarine::win32api {

// The print spooler functions the library calls, reached through one table so
// that tests can stand in for failures a real spooler gives only rarely (a
// failing EndPagePrinter, a value that grows between two calls). It starts
// out set to the real functions; the library only reads it. Internal: nothing
// of it is exported from the DLL.
struct SpoolerCalls {
    decltype(&::OpenPrinterW) openPrinter;
    decltype(&::ClosePrinter) closePrinter;
    decltype(&::StartDocPrinterW) startDocPrinter;
    decltype(&::StartPagePrinter) startPagePrinter;
    decltype(&::WritePrinter) writePrinter;
    decltype(&::EndPagePrinter) endPagePrinter;
    decltype(&::EndDocPrinter) endDocPrinter;
    decltype(&::GetPrinterW) getPrinter;
    decltype(&::SetPrinterW) setPrinter;
    decltype(&::GetJobW) getJob;
    decltype(&::SetJobW) setJob;
    decltype(&::GetPrinterDataExW) getPrinterDataEx;
    decltype(&::DeletePrinter) deletePrinter;
};

SpoolerCalls& spoolerCalls() noexcept;

} // namespace com::VornDelvarine::win32api
