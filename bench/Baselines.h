#pragma once

#include "protocol/ServiceProtocol.h"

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
// request, reply size and instance wait, ClosePrinter. The record block is a
// heap block here too, as in the library: the exchange needs it, so it is part
// of the floor and not of the overhead. The pipe name is built on the stack,
// as the library builds a name of a usual length.
BOOL bareStatusQuery(const std::wstring& printerName);

// The port's upload semaphore opened (or created) with counts 0 and 1, an
// unbounded wait on it, the handle closed, then one upload pipe call with a
// 16-byte request of the two texts' addresses, a 260-byte reply and the
// service's default instance wait. The semaphore handle is closed before the
// pipe call, as the library closes it. Both names are built on the stack, as
// the library builds them.
BOOL bareUpload(const std::wstring& portName, const wchar_t* filePath,
                const wchar_t* uploadParameter);

// The spooler's answer to the level-2 size query for this printer, opened
// as the printer object opens it: the size of the record block that a
// status query allocates. 0 when the printer cannot be opened.
DWORD printerInfo2Size(const std::wstring& printerName);

} // namespace kadrel::bench
