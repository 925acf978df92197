#include "tools/cli/ServiceObjects.h"

#include "base/UniqueHandle.h"

namespace kadrel::tools {
namespace {

using com::VornDelvarine::UniqueHandle;

// A pipe whose instances are all busy still exists: a short wait tells
// "busy" (ERROR_SEM_TIMEOUT) from "none" (ERROR_FILE_NOT_FOUND) without
// holding anybody up.
constexpr DWORD pipeProbeWaitMs = 50;

} // namespace

Presence pipePresence(const std::wstring& pipeName) noexcept {
    // With no instance of the pipe at all the call fails at once, so the wait is spent only on a
    // pipe whose instances are all busy.
    if (::WaitNamedPipeW(pipeName.c_str(), pipeProbeWaitMs)) {
        return {Presence::Kind::present, ERROR_SUCCESS};
    }
    const DWORD error = ::GetLastError();
    switch (error) {
    case ERROR_SEM_TIMEOUT:
        return {Presence::Kind::present, error};
    case ERROR_FILE_NOT_FOUND:
        return {Presence::Kind::absent, error};
    default:
        return {Presence::Kind::unknown, error};
    }
}

Presence semaphorePresence(const std::wstring& semaphoreName) noexcept {
    const UniqueHandle semaphore(::OpenSemaphoreW(SYNCHRONIZE, FALSE, semaphoreName.c_str()));
    if (semaphore) {
        return {Presence::Kind::present, ERROR_SUCCESS};
    }
    const DWORD error = ::GetLastError();
    return {error == ERROR_FILE_NOT_FOUND ? Presence::Kind::absent : Presence::Kind::unknown,
            error};
}

// The probes run one after another, so the result is not a snapshot of a single moment.
PortObjects portObjects(const std::wstring& port) noexcept {
    return {pipePresence(statusPipeName(port)), pipePresence(uploadPipeName(port)),
            semaphorePresence(uploadSemaphoreName(port))};
}

const char namesTheSemaphoreDoesNotMatch[] =
    "the pipes answer to this port name, but no semaphore has it: it differs from the "
    "service's port in case or in trailing dots or spaces, which pipe names do not tell apart "
    "and semaphore names do, so a status query works and an upload waits for ever; use the "
    "port exactly as the service serves it";

} // namespace kadrel::tools
