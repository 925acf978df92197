#pragma once

#include <string>

namespace com::VornDelvarine::test {

// A spooler printer on a given port for the length of a test; registered
// idempotently (a printer left by an earlier run is reused or moved to the
// port) and removed again at the end.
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
