#pragma once

#include <windows.h>
#include <winspool.h>

namespace kadrel::tools {

// The spooler functions through which the tools open printers, read their
// records and the list of printers, and register and remove printers with
// their drivers and ports, in one table, so that tests can stand in for
// answers that Wine's spooler cannot be made to give (a refusal of full
// access or of administrator rights, a failed read, a list of their own, a
// port monitor's status). It starts out set to the real functions; the
// tools only read it.
struct SpoolerApi {
    decltype(&::OpenPrinterW) openPrinter;
    decltype(&::ClosePrinter) closePrinter;
    decltype(&::GetPrinterW) getPrinter;
    decltype(&::EnumPrintersW) enumPrinters;
    decltype(&::EnumPrinterDriversW) enumPrinterDrivers;
    decltype(&::AddPrinterDriverW) addPrinterDriver;
    decltype(&::EnumPortsW) enumPorts;
    decltype(&::XcvDataW) xcvData;
    decltype(&::AddPrinterW) addPrinter;
    decltype(&::DeletePrinter) deletePrinter;
};

inline SpoolerApi& spoolerApi() noexcept {
    static SpoolerApi calls{
        &::OpenPrinterW,        &::ClosePrinter,      &::GetPrinterW, &::EnumPrintersW,
        &::EnumPrinterDriversW, &::AddPrinterDriverW, &::EnumPortsW,  &::XcvDataW,
        &::AddPrinterW,         &::DeletePrinter};
    return calls;
}

} // namespace kadrel::tools
