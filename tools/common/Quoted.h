#pragma once

#include <string>
#include <string_view>

namespace kadrel::tools {

// A name, port, path or other text of a caller's in a line for people,
// between double quotes, escaped as a JSON string is, so that no text can
// end the quotes, move the cursor or colour the terminal: \" and \\, \b \f
// \n \r \t, and \u00XX for every other control character (C0, DEL and C1).
// A surrogate that is not half of a pair, which no UTF-8 can hold, is shown
// as \uXXXX; everything else stands as it is, in UTF-8.
std::string inQuotes(std::wstring_view text);

} // namespace kadrel::tools
