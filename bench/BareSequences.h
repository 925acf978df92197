#pragma once

#include "kadrel.h"

#include <windows.h>

#include <cstddef>

namespace kadrel::bench {

// What the design asks of one status query on the heap besides the
// spooler's record: a block of the object heap for the printer object and
// one for the record's buffer object, of the sizes the library's own call
// was seen to ask for.
struct ObjectBlockSizes {
    std::size_t printerObject;
    std::size_t bufferObject;
};

// The two exported functions' system calls, through the library's call
// tables (so that the instant fakes answer them), written out by hand with
// nothing of the framework around them and only the heap blocks the design
// needs. They make one pipe attempt and no retry loop (the fakes answer the
// first one), judge the answer as the library does and set the last-error
// value last. The yardstick of the own-cost table: they share no code with
// the library, so it does not move when the library does.

// The printer object's block, OpenPrinterW with the printer object's
// defaults, the level-2 size query, the buffer object's block and the record
// block of that size, the fill, the pipe name on the stack, one status pipe
// call and the copy into `record`; every block freed in the library's order.
BOOL bareStatusQuery(const ObjectBlockSizes& sizes, const wchar_t* printerName,
                     PrinterStatusRecord& record);

// No heap block: both names built on the stack from one measure of the port
// name, which is not judged, the semaphore made, waited on and closed, one
// upload pipe call.
BOOL bareUpload(const wchar_t* portName, const wchar_t* filePath, const wchar_t* uploadParameter);

} // namespace kadrel::bench
