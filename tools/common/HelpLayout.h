#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kadrel::tools {

// How both tools lay out their help pages. A text's lines are broken where
// the text breaks them ('\n'), never again here.

// Each line of `text` indented by `indent` spaces and ended by a line break;
// nothing for an empty text.
std::string indentedLines(std::string_view text, std::size_t indent);

// Where a list in two columns stands: its names after `indent` spaces, its
// texts at `column`.
struct Columns {
    std::size_t indent;
    std::size_t column;
};

// One entry of such a list: the name, then the first line of `text` at the
// column, or at the column on the next line when the name leaves no two
// spaces before it; the other lines of `text` at the column. Only the name
// when the text is empty.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name, then its text
std::string twoColumns(Columns columns, std::string_view name, std::string_view text);

} // namespace kadrel::tools
