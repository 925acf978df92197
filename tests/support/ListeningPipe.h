#pragma once

#include "base/UniqueHandle.h"

#include <windows.h>

#include <string>

namespace kadrel::test {

// A pipe server instance of a test's own that waits for a caller and never
// answers, so that a test can prove that nobody connected to the name.
class ListeningPipe {
public:
    // `name` is the full pipe name (\\.\pipe\...). Throws std::runtime_error
    // when the pipe cannot be made.
    explicit ListeningPipe(const std::wstring& name);
    ListeningPipe(const ListeningPipe&) = delete;
    ListeningPipe& operator=(const ListeningPipe&) = delete;
    ~ListeningPipe();

    // Whether a caller has connected since the pipe was made.
    bool connected() const noexcept;

private:
    com::VornDelvarine::UniqueHandle pipe_;
    com::VornDelvarine::UniqueHandle connectedEvent_;
    OVERLAPPED overlapped_{};
    bool connectedAtOnce_ = false;
};

} // namespace kadrel::test
