#include "tools/service/Report.h"

#include <cstdio>

namespace kadrel::tools {

void Report::line(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace kadrel::tools
