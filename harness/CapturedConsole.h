#pragma once

#include "tools/common/Console.h"

#include <mutex>
#include <string>
#include <string_view>

namespace kadrel::test {

// What a tool's code said, for a test to read: the console that a test that
// runs the tool's code in process gives it in place of the process's
// standard streams. Another thread may read it while the tool writes.
class CapturedConsole final : public kadrel::tools::Console {
public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;

    std::string output() const;
    std::string errors() const;

private:
    mutable std::mutex mutex_;
    std::string output_;
    std::string errors_;
};

} // namespace kadrel::test
