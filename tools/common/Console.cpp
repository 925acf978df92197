#include "tools/common/Console.h"

#include <cstdio>

namespace kadrel::tools {
namespace {

void write(std::FILE* stream, std::string_view text) noexcept {
    // NOLINTBEGIN(cert-err33-c): console output: a failed write cannot be reported
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
    // NOLINTEND(cert-err33-c)
}

} // namespace

void StandardConsole::out(std::string_view text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    write(stdout, text);
}

void StandardConsole::err(std::string_view text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    write(stderr, text);
}

} // namespace kadrel::tools
