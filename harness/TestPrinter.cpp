#include "harness/TestPrinter.h"

#include "tools/common/PrinterRegistration.h"

namespace kadrel::test {

TestPrinter::TestPrinter(std::wstring name, const std::wstring& port)
    : name_(std::move(name)), port_(port),
      portAdded_(kadrel::tools::registerPrinter(name_, port_).portAdded) {}

TestPrinter::~TestPrinter() {
    kadrel::tools::unregisterPrinter(name_);
    if (portAdded_) {
        kadrel::tools::removeAddedPort(port_);
    }
}

} // namespace kadrel::test
