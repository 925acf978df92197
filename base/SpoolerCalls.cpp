#include "base/SpoolerCalls.h"

namespace com::VornDelvarine {

SpoolerCalls spoolerCallTable{
    &::OpenPrinterW,  &::ClosePrinter,   &::StartDocPrinterW, &::StartPagePrinter,
    &::WritePrinter,  &::EndPagePrinter, &::EndDocPrinter,    &::GetPrinterW,
    &::SetPrinterW,   &::GetJobW,        &::SetJobW,          &::GetPrinterDataExW,
    &::DeletePrinter,
};

} // namespace com::VornDelvarine
