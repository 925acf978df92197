#pragma once

#include "tools/service/Admission.h"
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
// callers. Every thread ends when `stop`, an event of the service's own, is
// set.
class PortService {
public:
    // Claims the port: its upload semaphore (an existing one is opened: a
    // caller that waits for a service makes it), its pipes, each from its
    // first instance, and its admit event. Throws std::runtime_error with a
    // message naming what could not be made and why. Serves and admits
    // nothing yet, so that a service that cannot claim all its ports
    // disturbs none of them.
    PortService(PortOptions options, DWORD instances, HANDLE stop, Report& report);
    PortService(const PortService&) = delete;
    PortService& operator=(const PortService&) = delete;
    // Sets `stop`: the service ends as a whole once any of its ports does.
    ~PortService();

    // Serves the pipes and admits the first upload caller (without an admit
    // event).
    void start();

private:
    void createInstances(const std::wstring& pipeName, const std::string& what, DWORD instances,
                         std::vector<std::unique_ptr<PipeInstance>>& into);
    void stopThreads() noexcept;

    void serve(PipeInstance& pipe, bool upload);
    void answerUpload(PipeInstance& pipe);
    void answerStatus(PipeInstance& pipe);
    void admitOnEvent();
    // The reply for the next request of a kind, and the report's note of it.
    const Bytes& nextReply(const std::vector<Bytes>& replies, std::atomic<std::size_t>& served,
                           std::string& note) const;

    const PortOptions options_;
    const HANDLE stop_; // NOLINT(misc-misplaced-const): the handle is fixed; what it names is not
    Report& report_;
    const std::string quotedPort_;
    Admission admission_;
    com::VornDelvarine::UniqueHandle admitEvent_;
    std::vector<std::unique_ptr<PipeInstance>> uploadPipes_;
    std::vector<std::unique_ptr<PipeInstance>> statusPipes_;
    std::vector<std::thread> threads_;
    std::atomic<std::size_t> uploadsServed_{0};
    std::atomic<std::size_t> statusesServed_{0};
};

} // namespace kadrel::tools
