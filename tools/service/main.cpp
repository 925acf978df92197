// kadrel-service: a stand-in for the printer status-monitor service, for
// tests and the demo. See `kadrel-service --help`.
#include "tools/common/Handle.h"
#include "tools/common/Utf8.h"
#include "tools/service/ErrorText.h"
#include "tools/service/PortService.h"
#include "tools/service/Report.h"
#include "tools/service/ServiceOptions.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

namespace kadrel::tools {
namespace {

void tell(const std::string& message) {
    // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
    std::fprintf(stderr, "kadrel-service: %s\n", message.c_str());
}

int signalEvent(const std::wstring& name) {
    const Handle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (!event && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        tell("no service waits on the event \"" + utf8(name) + "\": no event has that name");
        return 1;
    }
    if (!event || !::SetEvent(event.get())) {
        const DWORD error = ::GetLastError();
        tell("cannot signal the event \"" + utf8(name) + "\": " + kernelObjectErrorText(error));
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

int serve(const ServiceOptions& options) {
    Report report;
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

} // namespace
} // namespace kadrel::tools

int wmain(int argc, wchar_t** argv) {
    using namespace kadrel::tools;
    try {
        const Command command = parseCommandLine(argc, argv);
        switch (command.kind) {
        case Command::Kind::help:
            // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
            std::fputs(usage().c_str(), stdout);
            return 0;
        case Command::Kind::signal:
            return signalEvent(command.eventToSignal);
        case Command::Kind::serve:
            return serve(command.options);
        }
    } catch (const UsageError& mistake) {
        tell(mistake.what());
        // NOLINTNEXTLINE(cert-err33-c): console output: a failed write cannot be reported
        std::fputs("see kadrel-service --help\n", stderr);
        return 2;
    } catch (const std::exception& failure) {
        tell(failure.what());
    }
    return 1;
}
