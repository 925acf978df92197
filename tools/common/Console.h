#pragma once

#include <mutex>
#include <string_view>

namespace kadrel::tools {

// Where a tool writes what it says: its standard output and standard error
// in the program, two texts in a test that runs the tool's code in process
// (the harness's CapturedConsole).
// Each write is whole: the tools write a line, or lines, at a time.
class Console {
public:
    virtual void out(std::string_view text) = 0;
    virtual void err(std::string_view text) = 0;

protected:
    ~Console() = default;
};

// The process's standard output and error. Each write is flushed at once,
// so that a reader at the other end of a pipe sees it as it is written, and
// writes from several threads are never mixed. A write that fails is not
// reported: there is nowhere left to report it.
class StandardConsole final : public Console {
public:
    void out(std::string_view text) override;
    void err(std::string_view text) override;

private:
    std::mutex mutex_;
};

} // namespace kadrel::tools
