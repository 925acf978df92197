#pragma once

#include <string>
#include <string_view>

namespace kadrel::tools {

// UTF-8 for console output and messages.
std::string utf8(std::wstring_view text);

// The wide text of UTF-8, for arguments that a UTF-8 parser handed back;
// invalid sequences become U+FFFD.
std::wstring wide(std::string_view utf8Text);

} // namespace kadrel::tools
