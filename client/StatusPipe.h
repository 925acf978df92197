#pragma once

#include "kadrel.h"

#include "client/ExportedCall.h"

namespace com::VornDelvarine::client {

// Asks the service on a port's status pipe and fills the caller's record from
// a usable reply. Retries without pause for up to 1000 ms while the pipe does
// not exist yet; the record is written only on success.
CallOutcome queryStatusPipe(const wchar_t* pipeName, PrinterStatusRecord& record) noexcept;

} // namespace com::VornDelvarine::client
