#include "tools/common/HelpLayout.h"

#include <algorithm>

namespace kadrel::tools {

std::string indentedLines(std::string_view text, std::size_t indent) {
    std::string lines;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = text.substr(start, end - start);
        lines +=
            (line.empty() ? std::string() : std::string(indent, ' ') + std::string(line)) + "\n";
        start = end + 1;
    }
    return lines;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the name, then its text
std::string twoColumns(Columns columns, std::string_view name, std::string_view text) {
    constexpr std::size_t gap = 2;
    const std::size_t column = columns.column;
    std::string entry = std::string(columns.indent, ' ') + std::string(name);
    if (text.empty()) {
        return entry + "\n";
    }
    const std::size_t firstEnd = std::min(text.find('\n'), text.size());
    if (entry.size() + gap <= column) {
        entry.resize(column, ' ');
    } else {
        entry += "\n" + std::string(column, ' ');
    }
    entry += std::string(text.substr(0, firstEnd)) + "\n";
    if (firstEnd < text.size()) {
        entry += indentedLines(text.substr(firstEnd + 1), column);
    }
    return entry;
}

} // namespace kadrel::tools
