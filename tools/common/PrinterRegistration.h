#pragma once

#include "tools/common/PrinterHandle.h"

#include <optional>
#include <string>

namespace kadrel::tools {

enum class Registration { added, alreadyPresent, portChanged };

// Registers a spooler printer `name` on `port`, so that the status query has
// a printer whose port it can read. Idempotent: a printer already present on
// that port is left as it is; one on another port is registered again on the
// new one. Throws std::system_error with the spooler's error code.
//
// Under Wine only: it first installs Wine's PostScript driver from
// wineps.drv, a file that Windows does not have, and registers the printer
// with that driver. Any driver would serve the status query, which reads
// only the printer's port.
Registration registerPrinter(const std::wstring& name, const std::wstring& port);

// The port name of an opened printer, from its level-2 information; none
// when the spooler gives it none. Throws std::system_error with the
// spooler's error code.
std::optional<std::wstring> portOf(const PrinterHandle& printer);

// Removes the printer; false (last error set) when it could not be removed.
bool unregisterPrinter(const std::wstring& name) noexcept;

} // namespace kadrel::tools
