#include "tools/service/Report.h"

#include <cstdio>

namespace kadrel::tools {

void Report::line(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // NOLINTBEGIN(cert-err33-c): console output: a failed write cannot be reported
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // NOLINTEND(cert-err33-c)
}

} // namespace kadrel::tools
