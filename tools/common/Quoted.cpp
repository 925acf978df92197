#include "tools/common/Quoted.h"

#include "tools/common/Numbers.h"
#include "tools/common/Utf8.h"

namespace kadrel::tools {
namespace {

// How a code unit that cannot stand as it is gets written.
enum class Escapes {
    json,      // \" \\ \b \f \n \r \t, else \uXXXX
    wideAscii, // \" \\, else \uXXXX
    byteAscii, // \" \\, else \xXX
};

constexpr bool isControl(std::uint32_t unit) noexcept {
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F);
}

constexpr bool isPrintableAscii(std::uint32_t unit) noexcept {
    return unit >= 0x20 && unit < 0x7F && unit != '"' && unit != '\\';
}

std::string escaped(std::uint32_t unit, Escapes escapes) {
    switch (unit) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    default:
        break;
    }
    if (escapes == Escapes::json) {
        switch (unit) {
        case '\b':
            return "\\b";
        case '\f':
            return "\\f";
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
        }
    }
    return escapes == Escapes::byteAscii ? "\\x" + hexText(unit, 2) : "\\u" + hexText(unit, 4);
}

template <class Units>
std::string asciiQuoted(const Units& units, Escapes escapes) {
    std::string quoted = "\"";
    for (const auto unit : units) {
        const auto value = static_cast<std::uint32_t>(unit);
        if (isPrintableAscii(value)) {
            quoted += static_cast<char>(value);
        } else {
            quoted += escaped(value, escapes);
        }
    }
    return quoted + "\"";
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
            result += escaped(unit, Escapes::json);
            runStart = i + 1;
        }
    }
    endRun(text.size());
    return result + "\"";
}

std::string inAsciiQuotes(std::wstring_view text) {
    return asciiQuoted(text, Escapes::wideAscii);
}

std::string inAsciiQuotes(const std::vector<std::uint8_t>& bytes) {
    return asciiQuoted(bytes, Escapes::byteAscii);
}

} // namespace kadrel::tools
