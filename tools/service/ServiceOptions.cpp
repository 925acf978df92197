#include "tools/service/ServiceOptions.h"

#include <cwchar>
#include <stdexcept>
#include <string_view>

namespace kadrel::tools {

const char usage[] = R"(kadrel-service: a stand-in for the printer status-monitor service.

usage:
  kadrel-service [GLOBAL OPTIONS] --port NAME [PORT OPTIONS] [--port NAME ...]
  kadrel-service --signal EVENT      sets a named event (e.g. the stop event)
  kadrel-service --help

For each port it serves
  \\.\pipe\vorndelvarineprinterupload.NAME  (upload requests)
  \\.\pipe\vorndelvarineprinterstatus.NAME  (status requests)
and releases the semaphore vorndelvarineprinteruploadsemaphore + the first
224 characters of NAME to admit one upload caller at a time.

global options
  --stop-event EVENT   stop when this named event is signalled
  --lifetime SECONDS   stop after this time in any case (default 120)
  --instances N        pipe instances per pipe, for concurrent callers (default 8)

port options (for the --port before them)
  --upload-reply REPLY   text:TEXT (default text:finish), hex:BYTES, or none
                         (an empty message); given more than once, the
                         replies are served in turn, one for each request,
                         starting again after the last
  --status-reply REPLY   fields:NAME=VALUE,...  a 192-byte reply; NAME is
                         value0..value16, byte0, byte1, dataLength (numbers,
                         decimal or 0x hex) or data (hex, up to 64 bytes);
                         dataLength defaults to the length of data, all other
                         bytes are 0 (default fields:value0=1)
                         hex:BYTES  any bytes, any length;
                         more than once: in turn, as for --upload-reply
  --admit-event EVENT    admit an upload caller only each time this named
                         event is signalled, rather than at start and after
                         each served upload

BYTES are pairs of hex digits, e.g. 0a0b00.

stdout, one line each, texts quoted with \" \\ \uXXXX (wide) and \xXX (bytes):
  ready                                          all pipes are being served
  upload port="P" file="F" parameter="X"         an upload request; a text is
                                                 null for address 0 and refused
                                                 for one that cannot be read
                                                 (answered "refused")
  upload port="P" refused request-size=N         not a 16-byte request
  status port="P" request="R"                    a status request's bytes
  ... reply=K                                    added to the two request lines
                                                 of a port with several replies:
                                                 the reply sent, counted from 0
  failed WHAT port="P" error=N                   a pipe or semaphore could not
                                                 be made; the rest goes on
  stopped
)";

namespace {

DWORD parseCount(std::wstring_view text, DWORD maximum, const char* what) {
    const std::wstring digits(text);
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(digits.c_str(), &end, 10);
    if (digits.empty() || digits[0] < L'0' || digits[0] > L'9' ||
        end != digits.c_str() + digits.size() || value == 0 || value > maximum) {
        throw std::invalid_argument(std::string(what) + " must be a number from 1 to " +
                                    std::to_string(maximum));
    }
    return static_cast<DWORD>(value);
}

} // namespace

Command parseCommandLine(int argc, const wchar_t* const* argv) {
    Command command;
    command.kind = Command::Kind::serve;
    ServiceOptions& options = command.options;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view option = argv[i];
        if (option == L"--help" || option == L"-h") {
            command.kind = Command::Kind::help;
            return command;
        }
        if (i + 1 >= argc) {
            throw std::invalid_argument("unknown option or missing value; see --help");
        }
        const std::wstring_view value = argv[++i];
        const auto port = [&]() -> PortOptions& {
            if (options.ports.empty()) {
                throw std::invalid_argument("port options come after a --port NAME");
            }
            return options.ports.back();
        };
        if (option == L"--signal") {
            command.kind = Command::Kind::signal;
            command.eventToSignal = value;
        } else if (option == L"--port") {
            options.ports.push_back({std::wstring(value), {}, {}, std::wstring()});
        } else if (option == L"--upload-reply") {
            port().uploadReplies.push_back(parseUploadReply(value));
        } else if (option == L"--status-reply") {
            port().statusReplies.push_back(parseStatusReply(value));
        } else if (option == L"--admit-event") {
            port().admitEvent = value;
        } else if (option == L"--stop-event") {
            options.stopEvent = value;
        } else if (option == L"--lifetime") {
            options.lifetimeMs = parseCount(value, 24 * 60 * 60, "--lifetime") * 1000;
        } else if (option == L"--instances") {
            options.instances = parseCount(value, 64, "--instances");
        } else {
            throw std::invalid_argument("unknown option; see --help");
        }
    }
    if (command.kind == Command::Kind::serve && options.ports.empty()) {
        throw std::invalid_argument("no --port given; see --help");
    }
    for (PortOptions& port : options.ports) {
        if (port.uploadReplies.empty()) {
            port.uploadReplies.push_back(parseUploadReply(L"text:finish"));
        }
        if (port.statusReplies.empty()) {
            port.statusReplies.push_back(parseStatusReply(L"fields:value0=1"));
        }
    }
    return command;
}

} // namespace kadrel::tools
