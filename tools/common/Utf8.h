#pragma once

#include <string>
#include <string_view>

namespace kadrel::tools {

// UTF-8 for console output and messages.
std::string utf8(std::wstring_view text);

} // namespace kadrel::tools
