/*
 * Turns wide text or raw bytes into quoted text for report lines. Both public functions run the
 * same template over their units and differ only in the escape format they pass to it.
 */
#include "tools/service/Quote.h"

#include <cstdio>

namespace kadrel::tools {
namespace {

template <class Units>
std::string quote(const Units& text, const char* escapeFormat) {
    std::string quoted = "\"";
    for (const auto unit : text) {
        const auto value = static_cast<unsigned>(unit);
        if (value == '"' || value == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(value);
        } else if (value >= 0x20 && value < 0x7F) {
            quoted += static_cast<char>(value);
        } else {
            char escaped[8];
            // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text of the format
            std::snprintf(escaped, sizeof(escaped), escapeFormat, value);
            quoted += escaped;
        }
    }
    quoted += '"';
    return quoted;
}

} // namespace

std::string quoteWide(std::wstring_view text) {
    return quote(text, "\\u%04x");
}

std::string quoteBytes(const std::vector<std::uint8_t>& bytes) {
    return quote(bytes, "\\x%02x");
}

} // namespace kadrel::tools
