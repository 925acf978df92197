#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kadrel::test {

// A reply in the form the stand-in service's --status-reply and
// --upload-reply take: "hex:" and two digits a byte.
inline std::wstring hexReply(const std::vector<std::uint8_t>& bytes) {
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring hex = L"hex:";
    for (const std::uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// The service reports ASCII names as they are; the tests' names are ASCII.
inline std::string ascii(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// An ASCII name as the tools' messages show it: between double quotes, as
// it is, backslashes and all, but for a double quote, which is <U+0022>.
inline std::string quotedAscii(const std::wstring& text) {
    std::string shown = "\"";
    for (const wchar_t c : text) {
        shown += c == L'"' ? std::string("<U+0022>") : std::string(1, static_cast<char>(c));
    }
    return shown + "\"";
}

} // namespace kadrel::test
