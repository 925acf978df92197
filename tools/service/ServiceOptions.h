#pragma once

#include "tools/service/ReplyDescription.h"

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kadrel::tools {

struct PortOptions {
    std::wstring name;
    // Served in turn, one for each request, starting again after the last.
    std::vector<Bytes> uploadReplies;
    std::vector<Bytes> statusReplies;
    // Empty: admit a caller at start and after each served upload. Otherwise
    // admit one caller each time this named event is signalled.
    std::wstring admitEvent;
    // How long an admitted caller may hold its turn without calling the
    // upload pipe. Empty with an admit event: the event decides every
    // admission.
    std::optional<DWORD> admitTimeoutMs;
};

struct ServiceOptions {
    std::vector<PortOptions> ports;
    std::wstring stopEvent; // empty: no stop event
    // Empty: until the stop event is set or the service is interrupted.
    std::optional<double> lifetimeSeconds;
    DWORD instances = 8; // of each pipe of each port
};

struct Command {
    enum class Kind { serve, signal, help, version } kind = Kind::help;
    ServiceOptions options;
    std::wstring eventToSignal;
};

// A mistake on the command line; the message names the option.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the command line through the service's option table, with CLI11 as
// kadrel-cli does, every text exactly as the command line held it. An
// option's value comes as the next argument or after "=" in the same one
// (--lifetime 60, --lifetime=60); the first mistake is the one named. Throws
// UsageError.
Command parseCommandLine(int argc, const wchar_t* const* argv);

// The text of --help, laid out from the option table.
std::string usage();

} // namespace kadrel::tools
