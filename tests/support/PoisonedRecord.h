#pragma once

#include "kadrel.h"

#include <cstdint>
#include <cstring>

namespace kadrel::test {

// Every byte of a poisoned status record, so that "left untouched" can be
// proven byte for byte.
inline constexpr std::uint8_t recordPoison = 0xCC;

inline PrinterStatusRecord poisonedRecord() {
    PrinterStatusRecord record;
    std::memset(&record, recordPoison, sizeof(record));
    return record;
}

inline bool sameBytes(const PrinterStatusRecord& a, const PrinterStatusRecord& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

inline bool untouched(const PrinterStatusRecord& record) {
    return sameBytes(record, poisonedRecord());
}

} // namespace kadrel::test
