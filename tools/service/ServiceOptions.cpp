#include "tools/service/ServiceOptions.h"

#include "protocol/ServiceProtocol.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <set>
#include <string_view>

namespace kadrel::tools {

std::string usage() {
    namespace protocol = com::VornDelvarine::protocol;
    const std::string replySize = std::to_string(protocol::statusReplySize);
    const std::string dataCapacity = std::to_string(protocol::dataCapacity);
    // The names and sizes as the library forms them, so that the text cannot
    // drift from what the service serves.
    return R"(kadrel-service: a stand-in for the printer status-monitor service.

usage:
  kadrel-service [GLOBAL OPTIONS] --port NAME [PORT OPTIONS] [--port NAME ...]
  kadrel-service --signal EVENT   sets a named event (the stop event or an
                                  admit event) of a running service
  kadrel-service --help | -h

For each port it serves
  )" + utf8(protocol::uploadPipePrefix) +
           R"(NAME  (upload requests)
  )" + utf8(protocol::statusPipePrefix) +
           R"(NAME  (status requests)
and releases the semaphore )" +
           utf8(protocol::uploadSemaphorePrefix) + R"( + the first
)" + std::to_string(protocol::semaphorePortLength) +
           R"( characters of NAME to admit one upload caller at a time. Each pipe is
claimed with its first instance: a pipe that another process has already is
never shared; the service says so and ends instead.

global options
  --stop-event EVENT   stop when this named event is signalled
  --lifetime SECONDS   stop after this time in any case (default 120)
  --instances N        pipe instances per pipe, for concurrent callers (default 8)

port options (each for the --port before it)
  --upload-reply REPLY   text:TEXT (default text:)" +
           protocol::finishReply + R"(), hex:BYTES, or none
                         (an empty message); given more than once, the
                         replies are served in turn, one for each request,
                         starting again after the last
  --status-reply REPLY   fields:NAME=VALUE,...  a )" +
           replySize + R"(-byte reply; NAME is
                         value0..value16, byte0, byte1, dataLength (numbers,
                         decimal or 0x hex) or data (hex, up to )" +
           dataCapacity + R"( bytes);
                         dataLength defaults to the length of data, all other
                         bytes are 0 (default fields:value0=1)
                         hex:BYTES  any bytes, any length;
                         more than once: in turn, as for --upload-reply
  --admit-timeout SECONDS
                         admit the next upload caller when the one admitted
                         has taken its turn but made no upload request for
                         this long: it is taken to have gone away (default 30)
  --admit-event EVENT    admit an upload caller only each time this named
                         event is signalled, rather than at start and after
                         each served upload; the event then decides every
                         admission, so --admit-timeout does not go with it

BYTES are pairs of hex digits, e.g. 0a0b00. No value may begin with --.

stdout, one line each, texts quoted with \" \\ \uXXXX (wide) and \xXX (bytes):
  ready                                          all pipes are being served
  upload port="P" file="F" parameter="X"         an upload request; a text is
                                                 null for address 0 and refused
                                                 for one that cannot be read
                                                 (answered "refused")
  upload port="P" refused request-size=N         not a )" +
           std::to_string(protocol::uploadRequestSize) + R"(-byte request
  status port="P" request="R"                    a status request's bytes
  ... reply=K                                    added to the two request lines
                                                 of a port with several replies:
                                                 the reply sent, counted from 0
  readmitted port="P"                            the caller admitted last took
                                                 its turn but made no upload
                                                 request within --admit-timeout;
                                                 the next caller is admitted
  failed exchange port="P"                       one caller's texts could not
                                                 be held: it gets no answer
  stopped

exit codes
  0  stopped by the stop event or at the end of the lifetime
  1  a pipe, the semaphore or an event could not be made or claimed (stderr
     names it, with the error and its meaning; "ready" is never printed), or
     --signal found no such event
  2  a mistake on the command line (stderr names the option)
)";
}

namespace {

constexpr DWORD defaultAdmitTimeoutSeconds = 30;
constexpr DWORD maxSeconds = 24 * 60 * 60;
constexpr DWORD maxInstances = 64;

[[noreturn]] void refuse(const std::string& message) {
    throw UsageError(message);
}

DWORD parseCount(std::wstring_view option, std::wstring_view text, DWORD maximum) {
    const std::wstring digits(text);
    wchar_t* end = nullptr;
    errno = 0;
    const unsigned long long value = std::wcstoull(digits.c_str(), &end, 10);
    if (digits.empty() || digits[0] < L'0' || digits[0] > L'9' ||
        end != digits.c_str() + digits.size() || errno == ERANGE || value == 0 || value > maximum) {
        refuse(utf8(option) + ": " + inQuotes(text) + " is not a whole number from 1 to " +
               std::to_string(maximum));
    }
    return static_cast<DWORD>(value);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the option's name, then its text
Bytes parseReply(std::wstring_view option, std::wstring_view description,
                 Bytes (*parse)(std::wstring_view)) {
    try {
        return parse(description);
    } catch (const std::invalid_argument& wrong) {
        refuse(utf8(option) + ": " + wrong.what());
    }
}

// Pipe names, unlike semaphore names, do not tell case apart.
bool sameIgnoringCase(const std::wstring& a, const std::wstring& b) noexcept {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                  static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The arguments after the program's name, taken in order.
class Arguments {
public:
    Arguments(int argc, const wchar_t* const* argv)
        : arguments_(argv + std::min(argc, 1), argv + argc) {}

    bool done() const noexcept { return next_ == arguments_.size(); }
    std::size_t count() const noexcept { return arguments_.size(); }
    std::wstring_view take() { return arguments_[next_++]; }

    // The value of `option`: the next argument, which must be there, must
    // not be empty and must not be an option itself.
    std::wstring valueOf(std::wstring_view option) {
        if (done() || arguments_[next_].empty() || arguments_[next_].substr(0, 2) == L"--") {
            refuse(utf8(option) + " needs a value");
        }
        return std::wstring(take());
    }

private:
    std::vector<std::wstring_view> arguments_;
    std::size_t next_ = 0;
};

} // namespace

Command parseCommandLine(int argc, const wchar_t* const* argv) {
    Arguments arguments(argc, argv);
    Command command;
    command.kind = Command::Kind::serve;
    ServiceOptions& options = command.options;
    std::set<std::wstring_view> globalsGiven;
    const auto once = [&](std::wstring_view option) {
        if (!globalsGiven.insert(option).second) {
            refuse(utf8(option) + " is given twice");
        }
    };
    const auto port = [&](std::wstring_view option) -> PortOptions& {
        if (options.ports.empty()) {
            refuse(utf8(option) + " must follow a --port NAME: it applies to the port before it");
        }
        return options.ports.back();
    };
    const auto oncePerPort = [](std::wstring_view option, const PortOptions& port, bool given) {
        if (given) {
            refuse(utf8(option) + " is given twice for port " + inQuotes(port.name));
        }
    };

    while (!arguments.done()) {
        const std::wstring_view option = arguments.take();
        if (option == L"--help" || option == L"-h") {
            command.kind = Command::Kind::help;
            return command;
        }
        if (option == L"--signal") {
            command.eventToSignal = arguments.valueOf(option);
            if (arguments.count() != 2) {
                refuse("--signal takes an event name and no other option");
            }
            command.kind = Command::Kind::signal;
        } else if (option == L"--port") {
            std::wstring name = arguments.valueOf(option);
            const auto same = std::find_if(
                options.ports.begin(), options.ports.end(),
                [&](const PortOptions& other) { return sameIgnoringCase(other.name, name); });
            if (same != options.ports.end()) {
                refuse("--port " + inQuotes(name) + " is given twice" +
                       (same->name == name ? ""
                                           : " (as " + inQuotes(same->name) +
                                                 ": pipe names do not tell case apart)"));
            }
            options.ports.push_back({std::move(name), {}, {}, {}, std::nullopt});
        } else if (option == L"--upload-reply") {
            PortOptions& current = port(option);
            current.uploadReplies.push_back(
                parseReply(option, arguments.valueOf(option), parseUploadReply));
        } else if (option == L"--status-reply") {
            PortOptions& current = port(option);
            current.statusReplies.push_back(
                parseReply(option, arguments.valueOf(option), parseStatusReply));
        } else if (option == L"--admit-event") {
            PortOptions& current = port(option);
            oncePerPort(option, current, !current.admitEvent.empty());
            current.admitEvent = arguments.valueOf(option);
        } else if (option == L"--admit-timeout") {
            PortOptions& current = port(option);
            oncePerPort(option, current, current.admitTimeoutMs.has_value());
            current.admitTimeoutMs =
                parseCount(option, arguments.valueOf(option), maxSeconds) * 1000;
        } else if (option == L"--stop-event") {
            once(option);
            options.stopEvent = arguments.valueOf(option);
        } else if (option == L"--lifetime") {
            once(option);
            options.lifetimeMs = parseCount(option, arguments.valueOf(option), maxSeconds) * 1000;
        } else if (option == L"--instances") {
            once(option);
            options.instances = parseCount(option, arguments.valueOf(option), maxInstances);
        } else if (option.substr(0, 1) == L"-") {
            refuse("unknown option " + utf8(option));
        } else {
            refuse("unexpected argument " + inQuotes(option));
        }
    }
    if (command.kind == Command::Kind::signal) {
        return command;
    }
    if (options.ports.empty()) {
        refuse("no --port given: name at least one port to serve");
    }
    for (PortOptions& port : options.ports) {
        if (!port.admitEvent.empty() && port.admitTimeoutMs) {
            refuse("--admit-timeout does not go with --admit-event (port " + inQuotes(port.name) +
                   "): the event decides every admission");
        }
        if (port.admitEvent.empty() && !port.admitTimeoutMs) {
            port.admitTimeoutMs = defaultAdmitTimeoutSeconds * 1000;
        }
        if (port.uploadReplies.empty()) {
            // The answer that means "done", without its NUL.
            const std::string_view finish = com::VornDelvarine::protocol::finishReply;
            port.uploadReplies.push_back(Bytes(finish.begin(), finish.end()));
        }
        if (port.statusReplies.empty()) {
            port.statusReplies.push_back(parseStatusReply(L"fields:value0=1"));
        }
    }
    return command;
}

} // namespace kadrel::tools
