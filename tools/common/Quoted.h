#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// A caller's text between double quotes, in the forms the tools print. In
// each, nothing in a name can end the quotes, reach the terminal as a
// control, or change how the rest of the line is shown. One table, in
// Quoted.cpp, holds what no line shows as it is:
//
//   U+0000-U+001F  the C0 controls
//   U+007F-U+009F  DEL and the C1 controls
//   U+061C         the Arabic letter mark
//   U+200B-U+200F  the zero-width space, non-joiner and joiner, and the
//                  left-to-right and right-to-left marks
//   U+2028-U+2029  the line and paragraph separators
//   U+202A-U+202E  the bidirectional embeddings and overrides
//   U+2060-U+2069  the word joiner, the invisible operators and the
//                  bidirectional isolates
//   U+FEFF         the zero-width no-break space (byte order mark)
//
// and a surrogate that is not half of a pair, which no UTF-8 can hold.

// For people (the client's lines and every tool's messages): the text as it
// is, in UTF-8, so that a name can be copied from the line, backslashes and
// all: "\\.\pipe\vorndelvarineprinterstatus.DEMO001". What the table holds,
// the quote itself, and the `<` of a `<U+` in the text are written
// <U+XXXX> (upper-case hex, 4 digits, or 5 or 6 for a code point above
// U+FFFF), so that every `<U+` in the line is an escape: "atk <U+202E>evil",
// "a <U+0022>quoted<U+0022> name", "<U+003C>U+0041>" for the text
// `<U+0041>`.
std::string inQuotes(std::wstring_view text);

// The text that inQuotes() showed, back as the UTF-16 code units it held;
// empty when `shown` is not in that form.
std::optional<std::wstring> fromQuotes(std::string_view shown);

// A JSON string, which a program reads back without loss (RFC 8259): the
// quote, the backslash, \b \f \n \r and \t escaped as JSON writes them, and
// \uXXXX (lower-case hex) for the rest of what the table holds, a lone
// surrogate included; everything else as it is, in UTF-8.
std::string inJsonQuotes(std::wstring_view text);

// For a program that reads the line back (the service's report): the line
// stays ASCII. Printable ASCII stands as it is but for \" and \\, every
// other wide code unit becomes \uXXXX and every other byte \xXX, so that
// U+00E9 and the byte 0xE9 can neither be mistaken for each other nor be
// mangled by a console code page.
std::string inAsciiQuotes(std::wstring_view text);
std::string inAsciiQuotes(const std::vector<std::uint8_t>& bytes);

} // namespace kadrel::tools
