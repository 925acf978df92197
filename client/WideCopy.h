#pragma once

#include <string>

namespace com::VornDelvarine::client {

// Heap-held wide copy of a narrow argument. Each byte becomes the UTF-16 code
// unit of the same value (0xE9 is U+00E9): a fixed mapping that no locale or
// code page of the host process can change. A null text stays null.
class WideCopy {
public:
    // Throws std::bad_alloc when the copy cannot be allocated.
    explicit WideCopy(const char* text);

    const wchar_t* get() const noexcept { return isNull_ ? nullptr : text_.c_str(); }

private:
    std::wstring text_;
    bool isNull_;
};

} // namespace com::VornDelvarine::client
