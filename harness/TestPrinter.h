#pragma once

#include <string>

namespace com::VornDelvarine::test {

// A spooler printer on a given port for the length of a test; registered
// idempotently (a printer left by an earlier run is reused or moved to the
// port) and removed again at the end.
//
// Leans on Wine twice: Wine takes a printer on any port with its own driver,
// and lets every caller add printers and open them with full access
// (PRINTER_ALL_ACCESS), as the status query does. On Windows registering a
// printer takes an installed driver, a port that a port monitor knows and an
// elevated administrator, and the tests' status queries of it take Manage
// Printers, which only administrators hold by default.
class TestPrinter {
public:
    // Throws std::system_error when the spooler refuses.
    TestPrinter(std::wstring name, const std::wstring& port);
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;
    ~TestPrinter();

    const std::wstring& name() const noexcept { return name_; }

private:
    std::wstring name_;
};

} // namespace com::VornDelvarine::test
