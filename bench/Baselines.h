#pragma once

#include "client/ServiceNames.h"

#include <windows.h>

#include <cstddef>
#include <string>

namespace kadrel::bench {

// The system calls that one library call makes, in the same order and with
// the same arguments, made directly with nothing around them: the cost that
// the library's own code adds shows as the difference. Each returns TRUE when
// the exchange gave what the library would accept, and otherwise FALSE with
// the failing call's last-error value.

// OpenPrinterW with the printer object's defaults ("RAW", full access), the
// level-2 size query and read, one status pipe call with the library's
// request, reply size and instance wait, ClosePrinter. The record block and
// the pipe name are heap blocks here too, as in the library: the exchange needs
// them, so they are part of the floor and not of the overhead.
BOOL bareStatusQuery(const std::wstring& printerName);

// The port's upload semaphore opened (or created) with counts 0 and 1, an
// unbounded wait on it, the handle closed, then one upload pipe call with a
// 16-byte request of the two texts' addresses, a 260-byte reply and the
// service's default instance wait. The semaphore handle is closed before the
// pipe call, as the library closes it.
BOOL bareUpload(const std::wstring& portName, const wchar_t* filePath,
                const wchar_t* uploadParameter);

// The spooler's answer to the level-2 size query for this printer, opened
// as the printer object opens it: the size of the record block that a
// status query allocates. 0 when the printer cannot be opened.
DWORD printerInfo2Size(const std::wstring& printerName);

// Both pipe names start with a prefix of this many characters.
constexpr std::size_t pipePrefixLength = com::VornDelvarine::client::statusPipePrefix.size();
static_assert(com::VornDelvarine::client::uploadPipePrefix.size() == pipePrefixLength);

} // namespace kadrel::bench
