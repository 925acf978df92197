#pragma once

#include "tools/common/Console.h"

#include <string>

namespace kadrel::tools {

// The service's report on its console's output: whole lines, each written as
// soon as it is made, so that a test reading the pipe sees each line at
// once, and never two threads' lines mixed. Its warnings, of what it serves
// otherwise than asked, go to the console's errors.
class Report {
public:
    explicit Report(Console& console) noexcept : console_(console) {}

    void line(const std::string& text) { console_.out(text + "\n"); }
    void warning(const std::string& text) {
        console_.err("kadrel-service: warning: " + text + "\n");
    }

private:
    Console& console_;
};

} // namespace kadrel::tools
