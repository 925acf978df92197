#pragma once

#include <windows.h>
#include <winspool.h>

namespace kadrel::tools {

// The spooler functions that only the tools call: the lists of printers, of
// drivers and of ports, a driver and a printer added, and the Local Port
// monitor's commands, in one table, so that tests can stand in for answers
// that Wine's spooler cannot be made to give (a refusal of administrator
// rights, a list of their own, a port monitor's status). It starts out set
// to the real functions; the tools only read it. The tools open, read,
// close and delete printers through the library's table
// (base/SpoolerCalls.h), which kadrel.dll makes too: these calls are kept
// out of it, so that the DLL does not import them. Each spooler call is in
// exactly one of the two tables, and the harness's spooler fake serves both.
struct ToolSpoolerCalls {
    decltype(&::EnumPrintersW) enumPrinters;
    decltype(&::EnumPrinterDriversW) enumPrinterDrivers;
    decltype(&::AddPrinterDriverW) addPrinterDriver;
    decltype(&::EnumPortsW) enumPorts;
    decltype(&::XcvDataW) xcvData;
    decltype(&::AddPrinterW) addPrinter;
};

inline ToolSpoolerCalls& toolSpoolerCalls() noexcept {
    static ToolSpoolerCalls calls{
        &::EnumPrintersW, &::EnumPrinterDriversW, &::AddPrinterDriverW, &::EnumPortsW,
        &::XcvDataW,      &::AddPrinterW,
    };
    return calls;
}

} // namespace kadrel::tools
