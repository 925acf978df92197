#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kadrel::tools {

// The longest time either tool takes on its command line: a day.
inline constexpr std::uint32_t maxSeconds = 24 * 60 * 60;

// SECONDS on a command line: plain decimal digits with at most one point
// (2, 0.5, 10.25), above 0 and at most maxSeconds; nothing that strtod would
// read otherwise (hex, exponents, "inf"). Empty for any other text.
std::optional<double> secondsOf(std::string_view text);

// A whole number from `least` to `most` in plain decimal digits; empty for
// any other text, a number too long to read included.
std::optional<std::uint64_t> wholeNumberOf(std::string_view text, std::uint64_t least,
                                           std::uint64_t most);

// The last `digits` hex digits of `value`, in lower case: hexText(0x1b, 4)
// is "001b".
std::string hexText(std::uint32_t value, int digits);

// SECONDS as the tools print them: 0.5, 2, 0.05.
std::string secondsText(double seconds);

// SECONDS as a wait in milliseconds, rounded up, so that no wait is shorter
// than asked: 0.5 is 500, 0.0001 is 1.
DWORD millisecondsOf(double seconds);

} // namespace kadrel::tools
