#include "tools/common/Numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kadrel::tools {
namespace {

bool isDecimal(std::string_view text, bool fractionAllowed) noexcept {
    bool digit = false;
    bool point = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && fractionAllowed && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

std::optional<double> secondsOf(std::string_view text) {
    if (!isDecimal(text, true)) {
        return std::nullopt;
    }
    const double value = std::strtod(std::string(text).c_str(), nullptr);
    if (value > 0 && value <= maxSeconds) {
        return value;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> wholeNumberOf(std::string_view text, std::uint64_t least,
                                           std::uint64_t most) {
    // strtoull saturates, so a number too long for it fails the range too.
    if (!isDecimal(text, false)) {
        return std::nullopt;
    }
    const unsigned long long value = std::strtoull(std::string(text).c_str(), nullptr, 10);
    if (value >= least && value <= most) {
        return value;
    }
    return std::nullopt;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the value, then its width, as in "%0*x"
std::string hexText(std::uint32_t value, int digits) {
    static constexpr char hexDigits[] = "0123456789abcdef";
    std::string text;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        text += hexDigits[(value >> shift) & 0xF];
    }
    return text;
}

std::string secondsText(double seconds) {
    char text[32];
    // NOLINTNEXTLINE(cert-err33-c): the buffer holds the longest text of the format
    std::snprintf(text, sizeof(text), "%g", seconds);
    return text;
}

DWORD millisecondsOf(double seconds) {
    return static_cast<DWORD>(std::ceil(seconds * 1000));
}

} // namespace kadrel::tools
