#include "tools/common/LocalPorts.h"

#include "base/UniquePrinterHandle.h"
#include "tools/common/OpenPrinter.h"
#include "tools/common/SameName.h"
#include "tools/common/SpoolerNames.h"
#include "tools/common/SystemError.h"
#include "tools/common/ToolSpoolerCalls.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <vector>

namespace kadrel::tools {
namespace {

// The print server's object through which the local ports are changed.
constexpr wchar_t localPortMonitor[] = L",XcvMonitor Local Port";

// What XcvDataW leaves in the status when it returns without writing one:
// not a success, so that an answer without a status is not taken for one.
constexpr DWORD noStatus = ERROR_GEN_FAILURE;

// The Local Port monitor's status for `command` ("AddPort", "DeletePort") on
// `port`. XcvDataW's own result says only whether the monitor was reached;
// what the monitor did is its status, an error code, ERROR_SUCCESS once done.
DWORD portCommand(const wchar_t* command, const std::wstring& port, const char* what) {
    // The monitor changes ports only for a handle opened to administer the
    // server: without it, its status is ERROR_ACCESS_DENIED.
    const com::VornDelvarine::UniquePrinterHandle monitor =
        openPrinter(localPortMonitor, {nullptr, nullptr, SERVER_ACCESS_ADMINISTER});
    if (!monitor) {
        throwLastError("OpenPrinterW of the Local Port monitor");
    }
    // The input is the port name with its NUL, its size in bytes counting
    // the NUL.
    const auto size = static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t));
    auto* input = reinterpret_cast<BYTE*>(const_cast<wchar_t*>(port.c_str()));
    DWORD needed = 0;
    DWORD status = noStatus;
    if (!toolSpoolerCalls().xcvData(monitor.get(), command, input, size, nullptr, 0, &needed,
                                    &status)) {
        throwLastError(what);
    }
    return status;
}

// The lock's name, in the caller's session: a lock in the global namespace
// that another session's program made could refuse this one.
constexpr wchar_t portsLockName[] = L"Local\\kadrel tools spooler ports";
constexpr DWORD portsLockWaitMs = 60'000;

} // namespace

PortsLock::PortsLock() : mutex_(::CreateMutexW(nullptr, FALSE, portsLockName)) {
    if (!mutex_) {
        throwLastError("CreateMutexW");
    }
    const DWORD waited = ::WaitForSingleObject(mutex_.get(), portsLockWaitMs);
    if (waited == WAIT_TIMEOUT) {
        throwSystemError(ERROR_TIMEOUT, "WaitForSingleObject on the lock over the ports");
    }
    // WAIT_ABANDONED: the lock is had, from a program that ended holding it.
    if (waited == WAIT_FAILED) {
        throwLastError("WaitForSingleObject on the lock over the ports");
    }
}

PortsLock::~PortsLock() {
    ::ReleaseMutex(mutex_.get());
}

bool spoolerListsPort(const std::wstring& port) {
    const PortsLock lock;
    const std::vector<std::wstring> ports = spoolerNames<PORT_INFO_1W>(
        [](BYTE* buffer, DWORD size, DWORD* needed, DWORD* count) {
            return toolSpoolerCalls().enumPorts(nullptr, 1, buffer, size, needed, count);
        },
        "EnumPortsW");
    return std::any_of(ports.begin(), ports.end(),
                       [&](const std::wstring& listed) { return sameIgnoringCase(listed, port); });
}

bool addLocalPort(const std::wstring& port) {
    const PortsLock lock;
    const DWORD status = portCommand(L"AddPort", port, "XcvDataW AddPort");
    if (status == ERROR_ALREADY_EXISTS) {
        return false;
    }
    if (status != ERROR_SUCCESS) {
        throwSystemError(status, "the Local Port monitor's AddPort");
    }
    return true;
}

void deleteLocalPort(const std::wstring& port) {
    const PortsLock lock;
    const DWORD status = portCommand(L"DeletePort", port, "XcvDataW DeletePort");
    if (status != ERROR_SUCCESS) {
        throwSystemError(status, "the Local Port monitor's DeletePort");
    }
}

} // namespace kadrel::tools
