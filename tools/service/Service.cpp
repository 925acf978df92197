#include "tools/service/Service.h"

#include "tools/common/Handle.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"
#include "tools/service/ErrorText.h"
#include "tools/service/PortService.h"
#include "tools/service/Report.h"
#include "tools/service/ServiceOptions.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

void tell(Console& console, const std::string& message) {
    console.err("kadrel-service: " + message + "\n");
}

int signalEvent(const std::wstring& name, Console& console) {
    const Handle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (!event && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        tell(console,
             "no service waits on the event " + inQuotes(name) + ": no event has that name");
        return 1;
    }
    if (!event || !::SetEvent(event.get())) {
        const DWORD error = ::GetLastError();
        tell(console,
             "cannot signal the event " + inQuotes(name) + ": " + kernelObjectErrorText(error));
        return 1;
    }
    return 0;
}

// Manual reset: every thread that waits sees it once it is set.
Handle makeEvent(const std::string& what, const std::wstring& name) {
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, name.empty() ? nullptr : name.c_str()));
    if (!event) {
        throw cannotMakeKernelObject(what, name, ::GetLastError());
    }
    return event;
}

int serve(const ServiceOptions& options, Console& console) {
    Report report(console);
    // Whoever starts the service may have made the stop event already.
    const Handle stopEvent =
        options.stopEvent.empty() ? Handle() : makeEvent("stop event", options.stopEvent);
    // The threads end on an event of the service's own: a service that ends
    // by its lifetime, or because it cannot claim a port, must not stop
    // another one that waits on the same stop event.
    const Handle ending = makeEvent("event to end the threads", std::wstring());
    {
        // Every port is claimed before any is served.
        std::vector<std::unique_ptr<PortService>> ports;
        for (const PortOptions& port : options.ports) {
            ports.push_back(
                std::make_unique<PortService>(port, options.instances, ending.get(), report));
        }
        for (const std::unique_ptr<PortService>& port : ports) {
            port->start();
        }
        report.line("ready");
        // Bounded, so that a test that forgets to stop it leaves nothing behind.
        ::WaitForSingleObject(stopEvent ? stopEvent.get() : ending.get(), options.lifetimeMs);
    }
    report.line("stopped");
    return 0;
}

int run(int argc, const wchar_t* const* argv, Console& console) {
    try {
        const Command command = parseCommandLine(argc, argv);
        switch (command.kind) {
        case Command::Kind::help:
            console.out(usage());
            return 0;
        case Command::Kind::signal:
            return signalEvent(command.eventToSignal, console);
        case Command::Kind::serve:
            return serve(command.options, console);
        }
    } catch (const UsageError& mistake) {
        tell(console, mistake.what());
        console.err("see kadrel-service --help\n");
        return 2;
    } catch (const std::exception& failure) {
        tell(console, failure.what());
    }
    return 1;
}

} // namespace

int runService(int argc, const wchar_t* const* argv, Console& console) noexcept {
    try {
        return run(argc, argv, console);
    } catch (...) {
        // Out of memory while a message was made: nothing more can be said.
        return 1;
    }
}

} // namespace kadrel::tools
