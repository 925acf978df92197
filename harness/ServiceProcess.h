#pragma once

#include "base/UniqueHandle.h"

#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kadrel::test {

// A kadrel-service process started from the test program's folder, for the
// length of a test. Its standard output is read line by line on a thread of
// its own. The service is given a stop event of this object's own and a
// bounded lifetime, so it ends with this object or, at the latest, soon
// after a test program that died.
class ServiceProcess {
public:
    // What is kept of the service's report. A test that measures its own
    // process's heap drops the lines after "ready", which would otherwise
    // grow with every request served.
    enum class Lines { kept, droppedAfterReady };

    // Long enough for the slowest test, short enough that a service left
    // behind by a crashed test program goes away by itself.
    static constexpr std::chrono::seconds testLifetime{120};

    // `arguments` are the service's port and global options other than
    // --lifetime, which is `lifetime`. Waits up to 15 s for the "ready" line;
    // throws std::runtime_error without it.
    explicit ServiceProcess(const std::vector<std::wstring>& arguments, Lines lines = Lines::kept,
                            std::chrono::seconds lifetime = testLifetime);
    ServiceProcess(const ServiceProcess&) = delete;
    ServiceProcess& operator=(const ServiceProcess&) = delete;
    ~ServiceProcess();

    // The first line that starts with `prefix`, waiting up to `timeoutMs`
    // (or until the service has ended).
    std::optional<std::string> waitForLine(const std::string& prefix, DWORD timeoutMs = 5000);
    // The lines that start with `prefix`, once there are at least `count` of
    // them, waiting up to `timeoutMs` (or until the service has ended). The
    // report travels through the service's output and this object's reader
    // thread, so a caller that has its answer may still have to wait for it.
    std::vector<std::string> waitForLines(const std::string& prefix, std::size_t count,
                                          DWORD timeoutMs = 5000);
    std::vector<std::string> lines() const;

    // Signals the stop event and waits until the service has ended (it is
    // terminated after 10 s); lines() then holds all that it wrote. The
    // destructor does the same.
    void stop() noexcept;

private:
    void readLines(com::VornDelvarine::UniqueHandle output);

    const Lines keep_;
    std::wstring stopEventName_;
    com::VornDelvarine::UniqueHandle stopEvent_;
    com::VornDelvarine::UniqueHandle process_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> lines_;
    bool ended_ = false;
    std::thread reader_;
};

} // namespace kadrel::test
