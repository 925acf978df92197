#pragma once

#include "kadrel.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace com::VornDelvarine::test {

// A reply in the form the stand-in service's --status-reply and
// --upload-reply take: "hex:" and two digits a byte.
inline std::wstring hexReply(const std::vector<std::uint8_t>& bytes) {
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring hex = L"hex:";
    for (const std::uint8_t byte : bytes) {
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    return hex;
}

// The service reports ASCII names as they are; the tests' names are ASCII.
inline std::string ascii(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// A status record filled with 0xCC, so that "left untouched" can be proven
// byte for byte.
inline PrinterStatusRecord poisonedRecord() {
    PrinterStatusRecord record;
    std::memset(&record, 0xCC, sizeof(record));
    return record;
}

inline bool sameBytes(const PrinterStatusRecord& a, const PrinterStatusRecord& b) {
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

// The names a port's service serves, as the library forms them, written
// out here rather than taken from the library's code, so that a slip in the
// code is not repeated by its tests.
inline const std::wstring uploadSemaphorePrefix = L"vorndelvarineprinteruploadsemaphore";
inline std::wstring uploadPipeName(const std::wstring& port) {
    return L"\\\\.\\pipe\\vorndelvarineprinterupload." + port;
}
inline std::wstring statusPipeName(const std::wstring& port) {
    return L"\\\\.\\pipe\\vorndelvarineprinterstatus." + port;
}
inline std::wstring uploadSemaphoreName(const std::wstring& port) {
    return uploadSemaphorePrefix + port.substr(0, 224);
}

} // namespace com::VornDelvarine::test
