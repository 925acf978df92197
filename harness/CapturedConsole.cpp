#include "harness/CapturedConsole.h"

namespace kadrel::test {

void CapturedConsole::out(std::string_view text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    output_ += text;
}

void CapturedConsole::err(std::string_view text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    errors_ += text;
}

std::string CapturedConsole::output() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return output_;
}

std::string CapturedConsole::errors() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return errors_;
}

} // namespace kadrel::test
