#include "tools/cli/Seconds.h"

#include <cmath>
#include <cstdio>

namespace kadrel::tools {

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
