#pragma once

#include "base/UniqueHandle.h"

#include <string>

namespace kadrel::tools {

// The ports the spooler knows, and the local ports that registration adds
// for a printer and takes away again, through the Local Port monitor's own
// commands (XcvDataW "AddPort" and "DeletePort"), as Windows' printer tools
// add them. Windows takes a printer only on a port that a port monitor
// knows; Wine takes one on any port, and its monitor adds and deletes ports
// as Windows' does.

// The tools' one lock over the spooler's ports, across processes, held
// while alive: each of the calls below takes it, and a caller holds it
// around a sequence that must not interleave with another program's (a
// port looked for and added, a printer looked for on it and the port
// deleted). Wine's Local Port monitor reads the port list from the registry
// with no lock of its own, and a program whose AddPort runs while another
// adds or deletes a port crashes inside it (a page fault in the monitor,
// seen with eight test programs at once); Windows' spooler serializes its
// monitors itself, and the lock only orders the tools' own work. A program
// that ended while holding it leaves it to the next. Throws
// std::system_error when it cannot be made or is not had within a minute
// (ERROR_TIMEOUT).
class PortsLock {
public:
    PortsLock();
    ~PortsLock();
    PortsLock(const PortsLock&) = delete;
    PortsLock& operator=(const PortsLock&) = delete;

private:
    com::VornDelvarine::UniqueHandle mutex_;
};

// Whether EnumPortsW lists `port`, of any monitor, its names compared as
// the spooler compares them: without regard to case. Throws
// std::system_error with the spooler's error.
bool spoolerListsPort(const std::wstring& port);

// Adds `port` as a local port: true once added, false when the monitor has
// it already (ERROR_ALREADY_EXISTS: another program added it since the list
// was read). Throws std::system_error with the spooler's error or the
// monitor's status, ERROR_ACCESS_DENIED when the caller lacks administrator
// rights.
bool addLocalPort(const std::wstring& port);

// Deletes the local port `port`. Throws std::system_error as addLocalPort.
void deleteLocalPort(const std::wstring& port);

} // namespace kadrel::tools
