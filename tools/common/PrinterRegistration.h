#pragma once

#include "base/UniquePrinterHandle.h"

#include <optional>
#include <string>

namespace kadrel::tools {

enum class Registration { added, alreadyPresent, portChanged };

// What a registration did.
struct Registered {
    Registration outcome = Registration::added;
    // The driver the printer was added with; empty when it was present.
    std::wstring driver;
    // Whether the spooler did not list the port, so that this registration
    // added it as a local port: only then is the port the caller's to take
    // away again with the printer (removeAddedPort).
    bool portAdded = false;
};

// Registers a spooler printer `name` on `port`, so that the status query has
// a printer whose port it can read. Idempotent: a printer already present on
// that port is left as it is; one on another port is registered again on the
// new one. The printer gets `driver` or, when none is named, the first
// installed of the usual ones (chooseDriver). A port that the spooler does
// not list is added as a local port first, since Windows takes a printer
// only on a port that a port monitor knows, and deleted again when the
// printer cannot be added. Throws DriverUnavailable when no installed driver
// fits, or std::system_error with the spooler's error code (or the port
// monitor's status), ERROR_ACCESS_DENIED when the caller lacks the
// administrator rights that registration needs.
Registered registerPrinter(const std::wstring& name, const std::wstring& port,
                           const std::optional<std::wstring>& driver = std::nullopt);

// The port name of an opened printer, from its level-2 information; none
// when the spooler gives it none. Throws std::system_error with the
// spooler's error code.
std::optional<std::wstring> portOf(const com::VornDelvarine::UniquePrinterHandle& printer);

// Removes the printer; false (last error set) when it could not be removed.
bool unregisterPrinter(const std::wstring& name) noexcept;

// Deletes a local port that a registration added (Registered::portAdded),
// unless a printer is on it. The spooler records no owner of a port, and
// any local port that no printer uses may be someone's (a file port made
// by hand, a port whose printer is yet to come); a mark of our own kept in
// the system would outlive a run that died and could be copied with the
// prefix or the registry. So only the program that added a port knows it
// for its own, and only while it runs: the registration's result is that
// knowledge, and the caller passes it on by calling this. A printer on the
// port, another program's or one registered on it since, keeps it. True
// when the port is gone, or kept for a printer on it; false (last error
// set) when that cannot be told or the port cannot be deleted.
bool removeAddedPort(const std::wstring& port) noexcept;

} // namespace kadrel::tools
