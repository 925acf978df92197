#pragma once

#include <string>

namespace kadrel::test {

// A spooler printer on a given port for the length of a test; registered
// idempotently (a printer left by an earlier run is reused or moved to the
// port) and removed again at the end, with its port when the registration
// added it: a port that was there before is someone else's and stays.
//
// Leans on Wine: it lets every caller add printers and ports and open
// printers with full access (PRINTER_ALL_ACCESS), as the status query does.
// On Windows registering a printer takes an elevated administrator, and the
// tests' status queries of it take Manage Printers, which only
// administrators hold by default.
class TestPrinter {
public:
    // Throws std::system_error when the spooler refuses, and
    // kadrel::tools::DriverUnavailable when no driver fits.
    TestPrinter(std::wstring name, const std::wstring& port);
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;
    ~TestPrinter();

    const std::wstring& name() const noexcept { return name_; }

private:
    std::wstring name_;
    std::wstring port_;
    bool portAdded_;
};

} // namespace kadrel::test
