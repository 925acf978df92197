#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::tools {

// Texts in the service's report lines, between double quotes. Printable ASCII
// stands as it is, apart from `"` and `\`, which are escaped; every other wide
// code unit becomes \uXXXX and every other byte \xXX (lower-case hex), so that
// U+00E9 and the byte 0xE9 can neither be mistaken for each other nor be
// mangled by a console code page.
std::string quoteWide(std::wstring_view text);
std::string quoteBytes(const std::vector<std::uint8_t>& bytes);

} // namespace kadrel::tools
