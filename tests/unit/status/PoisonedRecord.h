#pragma once

#include "kadrel.h"

#include <cstring>

namespace com::VornDelvarine::test {

// A status record filled with 0xCC, so that "left untouched" can be proven
// byte for byte.
inline PrinterStatusRecord poisonedRecord() {
    PrinterStatusRecord record;
    std::memset(&record, 0xCC, sizeof(record));
    return record;
}

inline bool untouched(const PrinterStatusRecord& record) {
    const PrinterStatusRecord poison = poisonedRecord();
    return std::memcmp(&record, &poison, sizeof(record)) == 0;
}

} // namespace com::VornDelvarine::test
