#pragma once

#include <windows.h>
#include <winspool.h>

namespace com::VornDelvarine {

// The print spooler functions the library calls, reached through one table so
// that tests can stand in for failures a real spooler gives only rarely (a
// failing EndPagePrinter, a value that grows between two calls). It starts
// out set to the real functions; the library only reads it. Internal: nothing
// of it is exported from the DLL.
//
// The tools open, read, close and delete their printers through it too. The
// calls that only the tools make (the lists of printers, drivers and ports, a
// driver and a printer added, the Local Port monitor's commands) are in a
// table of their own, tools/common/ToolSpoolerCalls.h: a table that holds a
// function's address makes every program that makes the table import the
// function, and kadrel.dll is to import only what its own calls use. Each
// spooler call is in exactly one of the two tables, and the harness's spooler
// fake serves both.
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

// The table itself, defined in base/SpoolerCalls.cpp and set while the
// module loads, for the reason base/KernelCalls.h gives for its own.
extern SpoolerCalls spoolerCallTable;

// Inline, as every spooler call of the library goes through it: the table is
// then one load away rather than a call.
inline SpoolerCalls& spoolerCalls() noexcept {
    return spoolerCallTable;
}

} // namespace com::VornDelvarine
