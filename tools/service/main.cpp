// kadrel-service: a stand-in for the printer status-monitor service, for
// tests and the demo. See `kadrel-service --help`.
#include "tools/common/Handle.h"
#include "tools/service/PortService.h"
#include "tools/service/Report.h"
#include "tools/service/ServiceOptions.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace kadrel::tools {
namespace {

int signalEvent(const std::wstring& name) {
    const Handle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (!event || !::SetEvent(event.get())) {
        std::fprintf(stderr, "kadrel-service: cannot signal the event (error %lu)\n",
                     ::GetLastError());
        return 1;
    }
    return 0;
}

int serve(const ServiceOptions& options) {
    Report report;
    // Manual reset: every thread of every port sees it once it is set.
    const Handle stop(::CreateEventW(
        nullptr, TRUE, FALSE, options.stopEvent.empty() ? nullptr : options.stopEvent.c_str()));
    if (!stop) {
        throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(),
                                "CreateEventW (stop event)");
    }
    {
        std::vector<std::unique_ptr<PortService>> ports;
        for (const PortOptions& port : options.ports) {
            ports.push_back(
                std::make_unique<PortService>(port, options.instances, stop.get(), report));
        }
        report.line("ready");
        // Bounded, so that a test that forgets to stop it leaves nothing behind.
        ::WaitForSingleObject(stop.get(), options.lifetimeMs);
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
            std::fputs(usage, stdout);
            return 0;
        case Command::Kind::signal:
            return signalEvent(command.eventToSignal);
        case Command::Kind::serve:
            return serve(command.options);
        }
    } catch (const std::invalid_argument& wrong) {
        std::fprintf(stderr, "kadrel-service: %s\n", wrong.what());
        return 2;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "kadrel-service: %s\n", failure.what());
    }
    return 1;
}
