#pragma once

namespace kadrel::tools {

// The client's exit codes, as its usage lists them.
enum class ExitCode : int {
    success = 0,    // the call succeeded; every diagnose step passed
    callFailed = 1, // the call failed; a diagnose step failed
    usage = 2,      // the command line was wrong
    timedOut = 3,   // no outcome within --timeout
    // Ctrl-C or Ctrl-Break ended it, as a shell reports a program that
    // SIGINT ended.
    interrupted = 130,
};

} // namespace kadrel::tools
