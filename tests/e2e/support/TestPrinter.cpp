/*
 * Registers a printer for a port on construction and unregisters it by its kept name on
 * destruction.
 */
#include "tests/e2e/support/TestPrinter.h"

#include "tools/common/PrinterRegistration.h"

namespace kadrel::test {

TestPrinter::TestPrinter(std::wstring name, const std::wstring& port) : name_(std::move(name)) {
    tools::registerPrinter(name_, port);
}

TestPrinter::~TestPrinter() {
    tools::unregisterPrinter(name_);
}

} // namespace kadrel::test
