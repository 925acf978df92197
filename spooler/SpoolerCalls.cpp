/*
 * Builds the table of real spooler functions on first use and returns that same table from then
 * on.
 */
#include "spooler/SpoolerCalls.h"

namespace com::VornDelvarine::win32api {

SpoolerCalls& spoolerCalls() noexcept {
    // Filled by position: swapping entries of the same signature, such as ClosePrinter and
    // DeletePrinter, would still compile.
    static SpoolerCalls calls{
        &::OpenPrinterW,  &::ClosePrinter,   &::StartDocPrinterW, &::StartPagePrinter,
        &::WritePrinter,  &::EndPagePrinter, &::EndDocPrinter,    &::GetPrinterW,
        &::SetPrinterW,   &::GetJobW,        &::SetJobW,          &::GetPrinterDataExW,
        &::DeletePrinter,
    };
    return calls;
}

} // namespace com::VornDelvarine::win32api
