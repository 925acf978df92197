#pragma once

#include "kadrel.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// The service protocol as the tests expect it: the pipe and semaphore names,
// the request and the reply. Written out here rather than taken from the
// library's code, so that a wrong constant there fails the tests instead of
// being repeated by them. The record's own layout is the public header's.
namespace kadrel::test::protocol {

inline constexpr std::wstring_view statusPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";
inline constexpr std::wstring_view uploadPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterupload.";
// Without a namespace prefix ("Global\", "Local\").
inline constexpr std::wstring_view uploadSemaphorePrefix = L"vorndelvarineprinteruploadsemaphore";
// The semaphore name and its NUL fit 260 characters: it carries at most this
// many characters of the port name.
inline constexpr std::size_t semaphorePortLimit = 224;

// The status request: the text and its NUL.
inline constexpr std::string_view statusRequest{"status", 7};
inline constexpr std::size_t statusReplySize = 192;

// Where each field of the record comes from in the reply, in the record's
// order (value0 to value16 first).
struct ReplyField {
    const char* name;
    std::size_t recordOffset;
    std::size_t size;
    std::size_t replyOffset;
};
inline constexpr ReplyField replyFields[] = {
    {"value0", offsetof(PrinterStatusRecord, value0), 4, 0x00},
    {"value1", offsetof(PrinterStatusRecord, value1), 4, 0x04},
    {"value2", offsetof(PrinterStatusRecord, value2), 4, 0x08},
    {"value3", offsetof(PrinterStatusRecord, value3), 4, 0x0C},
    {"value4", offsetof(PrinterStatusRecord, value4), 4, 0x10},
    {"value5", offsetof(PrinterStatusRecord, value5), 4, 0x14},
    {"value6", offsetof(PrinterStatusRecord, value6), 4, 0x18},
    {"value7", offsetof(PrinterStatusRecord, value7), 4, 0x24},
    {"value8", offsetof(PrinterStatusRecord, value8), 4, 0x2C},
    {"value9", offsetof(PrinterStatusRecord, value9), 4, 0x34},
    {"value10", offsetof(PrinterStatusRecord, value10), 4, 0x38},
    {"value11", offsetof(PrinterStatusRecord, value11), 4, 0x40},
    {"value12", offsetof(PrinterStatusRecord, value12), 4, 0x44},
    {"value13", offsetof(PrinterStatusRecord, value13), 4, 0x48},
    {"value14", offsetof(PrinterStatusRecord, value14), 4, 0x4C},
    {"value15", offsetof(PrinterStatusRecord, value15), 4, 0x5C},
    {"value16", offsetof(PrinterStatusRecord, value16), 4, 0x74},
    {"byte0", offsetof(PrinterStatusRecord, byte0), 1, 0x78},
    {"byte1", offsetof(PrinterStatusRecord, byte1), 1, 0x79},
    {"dataLength", offsetof(PrinterStatusRecord, dataLength), 4, 0x7C},
};
inline constexpr std::size_t valueFieldCount = 17;

// The field of the table named `name`.
constexpr const ReplyField& replyField(std::string_view name) {
    for (const ReplyField& field : replyFields) {
        if (name == field.name) {
            return field;
        }
    }
    throw std::invalid_argument("no such reply field");
}

// The data: the record takes the first dataLength bytes from here.
inline constexpr std::size_t dataOffset = 0x80;
inline constexpr std::size_t dataCapacity = 64;

inline constexpr std::size_t uploadReplyCapacity = 260;
// The upload reply that means done, with or without its NUL.
inline constexpr std::string_view uploadDone = "finish";

// The names a port's service serves.
inline std::wstring statusPipeName(const std::wstring& port) {
    return std::wstring(statusPipePrefix) + port;
}
inline std::wstring uploadPipeName(const std::wstring& port) {
    return std::wstring(uploadPipePrefix) + port;
}
inline std::wstring uploadSemaphoreName(const std::wstring& port) {
    return std::wstring(uploadSemaphorePrefix) + port.substr(0, semaphorePortLimit);
}

} // namespace kadrel::test::protocol
