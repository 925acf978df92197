#include "tools/service/Service.h"

#include "ToolVersion.h"
#include "base/UniqueHandle.h"
#include "tools/common/Numbers.h"
#include "tools/common/Quoted.h"
#include "tools/common/SystemText.h"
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

using com::VornDelvarine::UniqueHandle;

void tell(Console& console, const std::string& message) {
    console.err("kadrel-service: " + message + "\n");
}

int signalEvent(const std::wstring& name, Console& console) {
    const UniqueHandle event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, name.c_str()));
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
    console.out("set the event " + inQuotes(name) + "\n");
    return 0;
}

// Manual reset: every thread that waits sees it once it is set.
UniqueHandle makeEvent(const std::string& what, const std::wstring& name) {
    UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, name.empty() ? nullptr : name.c_str()));
    if (!event) {
        throw cannotMakeKernelObject(what, name, ::GetLastError());
    }
    return event;
}

// Whoever starts the service may have made the stop event already (the
// test harness does, to stop the service it started). A stop is asked for
// once the service is ready; an event that is set before then was set for
// a service before this one, which its maker still holds, and is reset, so
// that this service does not end as soon as it is ready.
UniqueHandle makeStopEvent(const std::wstring& name) {
    UniqueHandle event = makeEvent("stop event", name);
    if (!::ResetEvent(event.get())) {
        throw cannotMakeKernelObject("stop event", name, ::GetLastError());
    }
    return event;
}

// Set by Ctrl-C and Ctrl-Break once the program asked for it; never set in a
// test that runs the service's code in process.
HANDLE interruption() noexcept {
    static const UniqueHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    return event.get();
}

BOOL WINAPI onControlEvent(DWORD event) {
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        return FALSE;
    }
    ::SetEvent(interruption());
    return TRUE;
}

// Waits until the service is to stop, and says why.
std::string waitForTheEnd(const ServiceOptions& options, HANDLE stopEvent) {
    std::vector<HANDLE> events = {interruption()};
    if (stopEvent != nullptr) {
        events.push_back(stopEvent);
    }
    const DWORD waited = ::WaitForMultipleObjects(
        static_cast<DWORD>(events.size()), events.data(), FALSE,
        options.lifetimeSeconds ? millisecondsOf(*options.lifetimeSeconds) : INFINITE);
    switch (waited) {
    case WAIT_OBJECT_0:
        return "interrupted";
    case WAIT_OBJECT_0 + 1:
        return "stop event set";
    case WAIT_TIMEOUT:
        return "lifetime of " + secondsText(*options.lifetimeSeconds) + " s reached";
    default:
        return "its wait failed: " + errorText(::GetLastError());
    }
}

int serve(const ServiceOptions& options, Console& console) {
    Report report(console);
    const UniqueHandle stopEvent =
        options.stopEvent.empty() ? UniqueHandle() : makeStopEvent(options.stopEvent);
    // The threads end on an event of the service's own: a service that ends
    // by its lifetime, or because it cannot claim a port, must not stop
    // another one that waits on the same stop event.
    const UniqueHandle ending = makeEvent("event to end the threads", std::wstring());
    std::string why;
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
        why = waitForTheEnd(options, stopEvent.get());
    }
    report.line("stopped: " + why);
    return 0;
}

int run(int argc, const wchar_t* const* argv, Console& console) {
    try {
        const Command command = parseCommandLine(argc, argv);
        switch (command.kind) {
        case Command::Kind::help:
            console.out(usage());
            return 0;
        case Command::Kind::version:
            console.out(std::string("kadrel-service ") + toolVersion + "\n");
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

void stopOnInterrupt() noexcept {
    interruption();
    ::SetConsoleCtrlHandler(&onControlEvent, TRUE);
}

int runService(int argc, const wchar_t* const* argv, Console& console) noexcept {
    try {
        return run(argc, argv, console);
    } catch (...) {
        // Out of memory while a message was made: nothing more can be said.
        return 1;
    }
}

} // namespace kadrel::tools
