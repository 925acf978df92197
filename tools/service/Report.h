#pragma once

#include <mutex>
#include <string>

namespace kadrel::tools {

// The service's standard output: whole lines, flushed at once so that a
// test reading the pipe sees each line as soon as it is written, and never
// two threads' lines mixed.
class Report {
public:
    void line(const std::string& text);

private:
    std::mutex mutex_;
};

} // namespace kadrel::tools
