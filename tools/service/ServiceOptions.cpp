#include "tools/service/ServiceOptions.h"

#include "protocol/ServiceProtocol.h"
#include "tools/common/Numbers.h"
#include "tools/common/Quoted.h"
#include "tools/common/SameName.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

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
  kadrel-service --version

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

The service runs until it is stopped: by its stop event, by Ctrl-C or
Ctrl-Break, or at the end of --lifetime.

global options
  --stop-event EVENT   stop when this named event is signalled
  --lifetime SECONDS   stop after this time in any case (0.5 will do;
                       without it, no time limit)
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
                         this long: it is taken to have gone away (default 30;
                         0.5 will do)
  --admit-event EVENT    admit an upload caller only each time this named
                         event is signalled, rather than at start and after
                         each served upload; the event then decides every
                         admission, so --admit-timeout does not go with it

BYTES are pairs of hex digits, e.g. 0a0b00. A value comes as the next
argument or after = (--lifetime=60); no value may begin with --.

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
  stopped: WHY                                   the last line: "stop event
                                                 set", "interrupted" or
                                                 "lifetime of N s reached"

exit codes
  0  stopped by the stop event, by Ctrl-C or Ctrl-Break, or at the end of
     --lifetime
  1  a pipe, the semaphore or an event could not be made or claimed, or an
     upload semaphore of the port's name that another program made admits
     more than one caller at a time (stderr names it, with the error and its
     meaning; "ready" is never printed), or --signal found no such event
  2  a mistake on the command line (stderr names the option)
)";
}

namespace {

constexpr double defaultAdmitTimeoutSeconds = 30;
constexpr std::uint64_t maxInstances = 64;

[[noreturn]] void refuse(const std::string& message) {
    throw UsageError(message);
}

DWORD instancesOf(std::wstring_view option, std::wstring_view text) {
    const std::optional<std::uint64_t> value = wholeNumberOf(utf8(text), 1, maxInstances);
    if (!value) {
        refuse(utf8(option) + ": " + inQuotes(text) + " is not a whole number from 1 to " +
               std::to_string(maxInstances));
    }
    return static_cast<DWORD>(*value);
}

double secondsIn(std::wstring_view option, std::wstring_view text) {
    const std::optional<double> value = secondsOf(utf8(text));
    if (!value) {
        refuse(utf8(option) + ": " + inQuotes(text) + " is not SECONDS, a number above 0 and " +
               "at most " + std::to_string(maxSeconds) + " such as 2 or 0.5");
    }
    return *value;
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

// The arguments after the program's name, taken in order; "--option=value"
// is taken as the option and then its value.
class Arguments {
public:
    Arguments(int argc, const wchar_t* const* argv)
        : arguments_(argv + std::min(argc, 1), argv + argc) {}

    bool done() const noexcept { return next_ == arguments_.size() && !attached_; }
    std::size_t count() const noexcept { return arguments_.size(); }

    // The next option, or the next argument that is none.
    std::wstring_view takeOption() {
        const std::wstring_view argument = arguments_[next_++];
        const std::size_t equals = argument.find(L'=');
        if (argument.substr(0, 2) == L"--" && equals != std::wstring_view::npos) {
            attached_ = argument.substr(equals + 1);
            return argument.substr(0, equals);
        }
        return argument;
    }

    // The value of `option`: the next argument, or what followed its "=",
    // which must be there, must not be empty and must not be an option
    // itself.
    std::wstring valueOf(std::wstring_view option) {
        std::wstring_view value;
        if (attached_) {
            value = *std::exchange(attached_, std::nullopt);
        } else if (next_ < arguments_.size()) {
            value = arguments_[next_++];
        }
        if (value.empty() || value.substr(0, 2) == L"--") {
            refuse(utf8(option) + " needs a value");
        }
        return std::wstring(value);
    }

    // An option that takes no value was given one after "=".
    void refuseValueOf(std::wstring_view option) const {
        if (attached_) {
            refuse(utf8(option) + " takes no value");
        }
    }

private:
    std::vector<std::wstring_view> arguments_;
    std::size_t next_ = 0;
    std::optional<std::wstring_view> attached_;
};

// Reads the command line one option at a time into a Command.
class Parser {
public:
    Parser(int argc, const wchar_t* const* argv) : arguments_(argc, argv) {
        command_.kind = Command::Kind::serve;
    }

    Command parse() {
        while (!arguments_.done()) {
            const std::wstring_view option = arguments_.takeOption();
            if (option == L"--help" || option == L"-h" || option == L"--version") {
                arguments_.refuseValueOf(option);
                command_.kind =
                    option == L"--version" ? Command::Kind::version : Command::Kind::help;
                return command_;
            }
            if (!takePortOption(option) && !takeGlobalOption(option)) {
                refuse(option.substr(0, 1) == L"-" ? "unknown option " + utf8(option)
                                                   : "unexpected argument " + inQuotes(option));
            }
        }
        if (command_.kind == Command::Kind::signal) {
            return command_;
        }
        finishPorts();
        return command_;
    }

private:
    // --port and what belongs to the port before it.
    bool takePortOption(std::wstring_view option) {
        if (option == L"--port") {
            addPort(arguments_.valueOf(option));
        } else if (option == L"--upload-reply") {
            port(option).uploadReplies.push_back(
                parseReply(option, arguments_.valueOf(option), parseUploadReply));
        } else if (option == L"--status-reply") {
            port(option).statusReplies.push_back(
                parseReply(option, arguments_.valueOf(option), parseStatusReply));
        } else if (option == L"--admit-event") {
            PortOptions& current = port(option);
            oncePerPort(option, current, !current.admitEvent.empty());
            current.admitEvent = arguments_.valueOf(option);
        } else if (option == L"--admit-timeout") {
            PortOptions& current = port(option);
            oncePerPort(option, current, current.admitTimeoutMs.has_value());
            current.admitTimeoutMs = millisecondsOf(secondsIn(option, arguments_.valueOf(option)));
        } else {
            return false;
        }
        return true;
    }

    bool takeGlobalOption(std::wstring_view option) {
        ServiceOptions& options = command_.options;
        if (option == L"--signal") {
            command_.eventToSignal = arguments_.valueOf(option);
            if (!arguments_.done() || !command_.options.ports.empty() || !globalsGiven_.empty()) {
                refuse("--signal takes an event name and no other option");
            }
            command_.kind = Command::Kind::signal;
        } else if (option == L"--stop-event") {
            once(option);
            options.stopEvent = arguments_.valueOf(option);
        } else if (option == L"--lifetime") {
            once(option);
            options.lifetimeSeconds = secondsIn(option, arguments_.valueOf(option));
        } else if (option == L"--instances") {
            once(option);
            options.instances = instancesOf(option, arguments_.valueOf(option));
        } else {
            return false;
        }
        return true;
    }

    void addPort(std::wstring name) {
        std::vector<PortOptions>& ports = command_.options.ports;
        const auto same = std::find_if(ports.begin(), ports.end(), [&](const PortOptions& other) {
            return sameIgnoringCase(other.name, name);
        });
        if (same != ports.end()) {
            refuse("--port " + inQuotes(name) + " is given twice" +
                   (same->name == name
                        ? ""
                        : " (as " + inQuotes(same->name) + ": pipe names do not tell case apart)"));
        }
        ports.push_back({std::move(name), {}, {}, {}, std::nullopt});
    }

    PortOptions& port(std::wstring_view option) {
        if (command_.options.ports.empty()) {
            refuse(utf8(option) + " must follow a --port NAME: it applies to the port before it");
        }
        return command_.options.ports.back();
    }

    static void oncePerPort(std::wstring_view option, const PortOptions& port, bool given) {
        if (given) {
            refuse(utf8(option) + " is given twice for port " + inQuotes(port.name));
        }
    }

    void once(std::wstring_view option) {
        if (!globalsGiven_.insert(std::wstring(option)).second) {
            refuse(utf8(option) + " is given twice");
        }
    }

    // What every port gets when its options say nothing of it.
    void finishPorts() {
        std::vector<PortOptions>& ports = command_.options.ports;
        if (ports.empty()) {
            refuse("no --port given: name at least one port to serve");
        }
        for (PortOptions& port : ports) {
            if (!port.admitEvent.empty() && port.admitTimeoutMs) {
                refuse("--admit-timeout does not go with --admit-event (port " +
                       inQuotes(port.name) + "): the event decides every admission");
            }
            if (port.admitEvent.empty() && !port.admitTimeoutMs) {
                port.admitTimeoutMs = millisecondsOf(defaultAdmitTimeoutSeconds);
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
    }

    Arguments arguments_;
    Command command_;
    std::set<std::wstring> globalsGiven_;
};

} // namespace

Command parseCommandLine(int argc, const wchar_t* const* argv) {
    return Parser(argc, argv).parse();
}

} // namespace kadrel::tools
