#include "tools/common/Quoted.h"

#include "tools/common/Numbers.h"
#include "tools/common/Utf8.h"

namespace kadrel::tools {
namespace {

constexpr bool isControl(wchar_t unit) noexcept {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

std::string escapedUnit(wchar_t unit) {
    switch (unit) {
    case L'"':
        return "\\\"";
    case L'\\':
        return "\\\\";
    case L'\b':
        return "\\b";
    case L'\f':
        return "\\f";
    case L'\n':
        return "\\n";
    case L'\r':
        return "\\r";
    case L'\t':
        return "\\t";
    default:
        break;
    }
    return "\\u" + hexText(unit, 4);
}

} // namespace

std::string inQuotes(std::wstring_view text) {
    std::string result = "\"";
    // Runs of what stands as it is go out as UTF-8 together.
    std::size_t runStart = 0;
    const auto endRun = [&](std::size_t at) {
        result += utf8(text.substr(runStart, at - runStart));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t unit = text[i];
        if (isLeadSurrogate(unit) && i + 1 < text.size() && isTrailSurrogate(text[i + 1])) {
            ++i;
            continue;
        }
        // What is left of the surrogates is a lone half.
        const bool loneSurrogate = isLeadSurrogate(unit) || isTrailSurrogate(unit);
        if (unit == L'"' || unit == L'\\' || isControl(unit) || loneSurrogate) {
            endRun(i);
            result += escapedUnit(unit);
            runStart = i + 1;
        }
    }
    endRun(text.size());
    return result + "\"";
}

} // namespace kadrel::tools
