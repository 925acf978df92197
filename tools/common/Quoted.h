#pragma once

#include <string>
#include <string_view>

namespace kadrel::tools {

// A name, port, path or other text in a message for people, between double
// quotes.
std::string quoted(std::wstring_view text);

} // namespace kadrel::tools
