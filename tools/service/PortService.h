#pragma once

#include "tools/common/Handle.h"
#include "tools/service/PipeInstance.h"
#include "tools/service/Report.h"
#include "tools/service/ServiceOptions.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace kadrel::tools {

// Everything the service does for one port: the upload semaphore, the upload
// and status pipes with one thread per instance, and the admission of upload
// callers. Pipes or a semaphore that cannot be made are reported and left
// out; the rest is served. Every thread ends when `stop` is set.
class PortService {
public:
    PortService(PortOptions options, DWORD instances, HANDLE stop, Report& report);
    PortService(const PortService&) = delete;
    PortService& operator=(const PortService&) = delete;
    // Sets `stop`: the service ends as a whole once any of its ports does.
    ~PortService();

private:
    void createInstances(const std::wstring& pipeName, const char* what, DWORD instances,
                         std::vector<std::unique_ptr<PipeInstance>>& into);
    void startThreads();
    void stopThreads() noexcept;

    void serve(PipeInstance& pipe, bool upload);
    void answerUpload(PipeInstance& pipe);
    void answerStatus(PipeInstance& pipe);
    void admitOnEvent();
    void admit() noexcept;
    void reportFailure(const char* what, DWORD error);
    // The reply for the next request of a kind, and the report's note of it.
    const Bytes& nextReply(const std::vector<Bytes>& replies, std::atomic<std::size_t>& served,
                           std::string& note) const;

    const PortOptions options_;
    const HANDLE stop_;
    Report& report_;
    const std::string quotedPort_;
    Handle semaphore_;
    Handle admitEvent_;
    std::vector<std::unique_ptr<PipeInstance>> uploadPipes_;
    std::vector<std::unique_ptr<PipeInstance>> statusPipes_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> uploadsServed_{0};
    std::atomic<std::size_t> statusesServed_{0};
};

} // namespace kadrel::tools
