#include "harness/TestPrinter.h"

#include "tools/common/PrinterRegistration.h"

namespace com::VornDelvarine::test {

TestPrinter::TestPrinter(std::wstring name, const std::wstring& port) : name_(std::move(name)) {
    kadrel::tools::registerPrinter(name_, port);
}

TestPrinter::~TestPrinter() {
    kadrel::tools::unregisterPrinter(name_);
}

} // namespace com::VornDelvarine::test
