#include "tools/common/Quoted.h"

#include "tools/common/Numbers.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cctype>

namespace kadrel::tools {
namespace {

// What no line shows as it is: characters that control the terminal, and
// format characters that are invisible or reorder the text around them, so
// that a name holding them would look like another ("atk \u202Eevil" shows
// reversed). The header lists them for people.
struct CodePoints {
    char32_t first;
    char32_t last;
};
constexpr CodePoints neverShown[] = {
    {0x0000, 0x001F}, {0x007F, 0x009F}, {0x061C, 0x061C}, {0x200B, 0x200F},
    {0x2028, 0x2029}, {0x202A, 0x202E}, {0x2060, 0x2069}, {0xFEFF, 0xFEFF},
};

constexpr bool isNeverShown(char32_t codePoint) noexcept {
    for (const CodePoints& range : neverShown) {
        if (codePoint >= range.first && codePoint <= range.last) {
            return true;
        }
    }
    return false;
}

// One code point of a wide text: a surrogate pair counts as one, a lone
// surrogate as the code unit it is.
struct CodePoint {
    char32_t value;
    std::size_t units;
    bool loneSurrogate;
};

CodePoint codePointAt(std::wstring_view text, std::size_t at) noexcept {
    const auto unit = static_cast<char32_t>(text[at]);
    if (isLeadSurrogate(unit) && at + 1 < text.size() &&
        isTrailSurrogate(static_cast<char32_t>(text[at + 1]))) {
        const auto trail = static_cast<char32_t>(text[at + 1]);
        return {0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00), 2, false};
    }
    return {unit, 1, isLeadSurrogate(unit) || isTrailSurrogate(unit)};
}

// `text` between quotes: each code point that `escape` writes (a non-empty
// text) as it says, and runs of the rest in UTF-8.
template <class Escape>
std::string quoted(std::wstring_view text, Escape escape) {
    std::string result = "\"";
    std::size_t runStart = 0;
    for (std::size_t at = 0; at < text.size();) {
        const CodePoint point = codePointAt(text, at);
        const std::string escaped = escape(point, text.substr(at));
        if (!escaped.empty()) {
            result += utf8(text.substr(runStart, at - runStart)) + escaped;
            runStart = at + point.units;
        }
        at += point.units;
    }
    return result + utf8(text.substr(runStart)) + "\"";
}

// <U+XXXX>, with 5 or 6 digits above U+FFFF.
std::string codePointEscape(char32_t codePoint) {
    std::string digits = hexText(codePoint, codePoint > 0xFFFFF ? 6 : codePoint > 0xFFFF ? 5 : 4);
    std::transform(digits.begin(), digits.end(), digits.begin(),
                   [](char digit) { return static_cast<char>(std::toupper(digit)); });
    return "<U+" + digits + ">";
}

constexpr std::string_view escapeStart = "<U+";

// The code point of an escape at the start of `shown` and the escape's
// length; empty when `shown` does not start with a well-formed one.
std::optional<std::pair<char32_t, std::size_t>> escapeAt(std::string_view shown) {
    std::size_t at = escapeStart.size();
    char32_t value = 0;
    while (at < shown.size() && at - escapeStart.size() < 6 &&
           (std::isdigit(static_cast<unsigned char>(shown[at])) != 0 ||
            (shown[at] >= 'A' && shown[at] <= 'F'))) {
        const char digit = shown[at];
        value = value * 16 + static_cast<char32_t>(digit <= '9' ? digit - '0' : digit - 'A' + 10);
        ++at;
    }
    const std::size_t digits = at - escapeStart.size();
    if (digits < 4 || at >= shown.size() || shown[at] != '>' || value > 0x10FFFF) {
        return std::nullopt;
    }
    return std::make_pair(value, at + 1);
}

// How a code unit that cannot stand as it is gets written.
enum class Escapes {
    json,      // \" \\ \b \f \n \r \t, else \uXXXX
    wideAscii, // \" \\, else \uXXXX
    byteAscii, // \" \\, else \xXX
};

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
    return quoted(text, [](const CodePoint& point, std::wstring_view rest) {
        const bool startsEscapeText =
            point.value == U'<' && rest.substr(1, 2) == std::wstring_view(L"U+");
        if (point.loneSurrogate || isNeverShown(point.value) || point.value == U'"' ||
            startsEscapeText) {
            return codePointEscape(point.value);
        }
        return std::string();
    });
}

std::optional<std::wstring> fromQuotes(std::string_view shown) {
    if (shown.size() < 2 || shown.front() != '"' || shown.back() != '"') {
        return std::nullopt;
    }
    const std::string_view inner = shown.substr(1, shown.size() - 2);
    std::wstring text;
    std::size_t runStart = 0;
    for (std::size_t at = 0; at < inner.size();) {
        if (inner[at] == '"') {
            return std::nullopt;
        }
        if (inner.substr(at, escapeStart.size()) != escapeStart) {
            ++at;
            continue;
        }
        const auto escape = escapeAt(inner.substr(at));
        if (!escape) {
            return std::nullopt;
        }
        text += wide(inner.substr(runStart, at - runStart));
        const char32_t codePoint = escape->first;
        if (codePoint > 0xFFFF) {
            text += static_cast<wchar_t>(0xD800 + ((codePoint - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(codePoint);
        }
        at += escape->second;
        runStart = at;
    }
    return text + wide(inner.substr(runStart));
}

std::string inJsonQuotes(std::wstring_view text) {
    return quoted(text, [](const CodePoint& point, std::wstring_view) {
        if (point.loneSurrogate || isNeverShown(point.value) || point.value == U'"' ||
            point.value == U'\\') {
            return escaped(point.value, Escapes::json);
        }
        return std::string();
    });
}

std::string inAsciiQuotes(std::wstring_view text) {
    return asciiQuoted(text, Escapes::wideAscii);
}

std::string inAsciiQuotes(const std::vector<std::uint8_t>& bytes) {
    return asciiQuoted(bytes, Escapes::byteAscii);
}

} // namespace kadrel::tools
