#include "tools/common/Utf8.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

namespace kadrel::tools {
namespace {

void append(std::string& bytes, char32_t code) {
    const auto byte = [&bytes](char32_t value) { bytes += static_cast<char>(value); };
    if (code < 0x80) {
        byte(code);
    } else if (code < 0x800) {
        byte(0xC0 | code >> 6);
        byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        byte(0xE0 | code >> 12);
        byte(0x80 | (code >> 6 & 0x3F));
        byte(0x80 | (code & 0x3F));
    } else {
        byte(0xF0 | code >> 18);
        byte(0x80 | (code >> 12 & 0x3F));
        byte(0x80 | (code >> 6 & 0x3F));
        byte(0x80 | (code & 0x3F));
    }
}

// The code point that starts at bytes[at] and the bytes it takes; U+FFFD
// for one byte that starts no well-formed sequence.
struct Decoded {
    char32_t code;
    std::size_t length;
};
Decoded decode(std::string_view bytes, std::size_t at) noexcept {
    constexpr Decoded invalid{0xFFFD, 1};
    const auto byte = [&](std::size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[at + i]);
    };
    const char32_t first = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t least = 0;
    if (first < 0x80) {
        return {first, 1};
    } else if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        code = first & 0x1F;
        least = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        code = first & 0x0F;
        least = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        code = first & 0x07;
        least = 0x10000;
    } else {
        return invalid;
    }
    if (at + length > bytes.size()) {
        return invalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return invalid;
        }
        code = code << 6 | (byte(i) & 0x3F);
    }
    // Overlong forms and code points past Unicode are refused; a surrogate
    // is taken, as wtf8() writes a lone one.
    if (code < least || code > 0x10FFFF) {
        return invalid;
    }
    return {code, length};
}

} // namespace

std::string utf8(std::wstring_view text) {
    const int length = static_cast<int>(text.size());
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring wide(std::string_view utf8Text) {
    const int length = static_cast<int>(utf8Text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), length, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), length, result.data(), size);
    return result;
}

std::string wtf8(std::wstring_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t unit = text[i];
        if (isLeadSurrogate(unit) && i + 1 < text.size() && isTrailSurrogate(text[i + 1])) {
            append(bytes, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            append(bytes, unit);
        }
    }
    return bytes;
}

std::wstring fromWtf8(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const Decoded decoded = decode(bytes, at);
        at += decoded.length;
        if (decoded.code >= 0x10000) {
            text += static_cast<wchar_t>(0xD800 + ((decoded.code - 0x10000) >> 10));
            text += static_cast<wchar_t>(0xDC00 + ((decoded.code - 0x10000) & 0x3FF));
        } else {
            text += static_cast<wchar_t>(decoded.code);
        }
    }
    return text;
}

std::vector<std::string> wtf8Arguments(int argc, const wchar_t* const* argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(std::max(argc, 0)));
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(wtf8(argv[i]));
    }
    return arguments;
}

} // namespace kadrel::tools
