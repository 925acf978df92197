#include "harness/ChildProcess.h"

#include "tools/common/SystemText.h"
#include "tools/common/Utf8.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace kadrel::test {
namespace {

// `error` is read by the caller, before the message is made: making it may
// touch the thread's last-error value (a freed block does, under the heap
// probe).
[[noreturn]] void fail(const std::string& what, DWORD error) {
    throw std::runtime_error(what + " (error " + std::to_string(error) + ")");
}

// One job for all children, closed only as the program ends: that close is
// what ends them.
HANDLE childrenJob() {
    static const com::VornDelvarine::UniqueHandle job = [] {
        com::VornDelvarine::UniqueHandle made(::CreateJobObjectW(nullptr, nullptr));
        if (!made) {
            fail("cannot create the job for child processes", ::GetLastError());
        }
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (!::SetInformationJobObject(made.get(), JobObjectExtendedLimitInformation, &limits,
                                       sizeof(limits))) {
            fail("cannot make the child processes' job end them with this program",
                 ::GetLastError());
        }
        return made;
    }();
    return job.get();
}

} // namespace

bool startMayBeMadeAgain(DWORD error) noexcept {
    // Every error code the system defines lies below this.
    constexpr DWORD systemErrorCodes = 16000;
    return error == ERROR_INTERNAL_ERROR || error == ERROR_SUCCESS ||
           error == ERROR_MR_MID_NOT_FOUND || error >= systemErrorCodes;
}

com::VornDelvarine::UniqueHandle startChild(std::wstring commandLine, HANDLE output, HANDLE error) {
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
    // such a process is left, so such a start is made again, and says so on
    // this program's stderr, where a failed test's log shows it. Any other
    // failure has a reason that the next start would meet too.
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Suspended until it is in the job, so that nothing of it runs untied.
        if (::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                             nullptr, nullptr, &startup, &started)) {
            break;
        }
        const DWORD failure = ::GetLastError();
        const std::string shown = kadrel::tools::utf8(commandLine);
        if (!startMayBeMadeAgain(failure)) {
            fail("cannot start " + shown, failure);
        }
        if (attempt == attempts) {
            fail("cannot start " + shown + " in " + std::to_string(attempts) + " attempts",
                 failure);
        }
        std::fprintf(
            stderr, "startChild: starting %s failed with %s; starting it again (%d of %d)\n",
            shown.c_str(), kadrel::tools::errorText(failure).c_str(), attempt + 1, attempts);
        std::fflush(stderr);
    }
    com::VornDelvarine::UniqueHandle process(started.hProcess);
    const com::VornDelvarine::UniqueHandle thread(started.hThread);
    if (!::AssignProcessToJobObject(job, process.get())) {
        const DWORD failure = ::GetLastError();
        ::TerminateProcess(process.get(), 1);
        fail("cannot tie the child process to this program", failure);
    }
    ::ResumeThread(thread.get());
    return process;
}

} // namespace kadrel::test
