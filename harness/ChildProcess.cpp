#include "harness/ChildProcess.h"

#include <stdexcept>
#include <string>

namespace com::VornDelvarine::test {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + " (error " + std::to_string(::GetLastError()) + ")");
}

// One job for all children, closed only as the program ends: that close is
// what ends them.
HANDLE childrenJob() {
    static const kadrel::tools::Handle job = [] {
        kadrel::tools::Handle made(::CreateJobObjectW(nullptr, nullptr));
        if (!made) {
            fail("cannot create the job for child processes");
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(made.get(), JobObjectExtendedLimitInformation, &limits,
                                       sizeof(limits))) {
            fail("cannot make the child processes' job end them with this program");
        }
        return made;
    }();
    return job.get();
}

} // namespace

kadrel::tools::Handle startChild(std::wstring commandLine, HANDLE output, HANDLE error) {
    const HANDLE job = childrenJob();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output;
    startup.hStdError = error;
    PROCESS_INFORMATION started{};
    // Wine now and then fails a start because the new process could not
    // finish starting, with error 1359 or a meaningless value (seen under its
    // heap checks while many programs start processes at once). Nothing of
    // such a process is left, so a start is made again; one that fails for a
    // reason fails each time.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Suspended until it is in the job, so that nothing of it runs untied.
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &started)) {
            break;
        }
        if (attempt == attempts) {
            fail("cannot start " + std::string(commandLine.begin(), commandLine.end()));
        }
    }
    kadrel::tools::Handle process(started.hProcess);
    const kadrel::tools::Handle thread(started.hThread);
    if (!::AssignProcessToJobObject(job, process.get())) {
        const DWORD error = ::GetLastError();
        ::TerminateProcess(process.get(), 1);
        ::SetLastError(error);
        fail("cannot tie the child process to this program");
    }
    ::ResumeThread(thread.get());
    return process;
}

} // namespace com::VornDelvarine::test
