#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// A caller's text between double quotes, in the two forms the tools print.
// In both, no text can end the quotes or reach the terminal as a control:
// `"` and `\` are escaped as \" and \\, and whatever else cannot stand as it
// is becomes \uXXXX (lower-case hex). They differ in what stands as it is.

// For people (the client's lines and every tool's messages), escaped as a
// JSON string is: \b \f \n \r \t, and \u00XX for every other control
// character (C0, DEL and C1). A surrogate that is not half of a pair, which
// no UTF-8 can hold, is shown as \uXXXX; everything else stands as it is, in
// UTF-8.
std::string inQuotes(std::wstring_view text);

// For a program that reads the line back (the service's report): the line
// stays ASCII. Printable ASCII stands as it is, every other wide code unit
// becomes \uXXXX and every other byte \xXX, so that U+00E9 and the byte 0xE9
// can neither be mistaken for each other nor be mangled by a console code
// page.
std::string inAsciiQuotes(std::wstring_view text);
std::string inAsciiQuotes(const std::vector<std::uint8_t>& bytes);

} // namespace kadrel::tools
