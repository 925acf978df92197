#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// The two halves of a UTF-16 surrogate pair.
constexpr bool isLeadSurrogate(char32_t unit) noexcept {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
constexpr bool isTrailSurrogate(char32_t unit) noexcept {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// UTF-8 for console output and messages. A lone surrogate, which no UTF-8
// can hold, becomes U+FFFD: names in messages go through inQuotes(), and in
// JSON through inJsonQuotes(), which keep one as an escape.
std::string utf8(std::wstring_view text);

// The wide text of UTF-8; invalid sequences become U+FFFD.
std::wstring wide(std::string_view utf8Text);

// A wide text as bytes and back without loss, for a parser that works in
// bytes: UTF-8, in which a surrogate that is not half of a pair is written
// as the three bytes of its code point (the form known as WTF-8). Windows
// names may hold any UTF-16 code units, and a command line hands them on
// exactly. Text that holds no lone surrogate comes out as plain UTF-8.
std::string wtf8(std::wstring_view text);
std::wstring fromWtf8(std::string_view bytes);

// A wide command line (wmain's), the program's name first, as the bytes of
// wtf8() that both tools hand to their parser.
std::vector<std::string> wtf8Arguments(int argc, const wchar_t* const* argv);

} // namespace kadrel::tools
