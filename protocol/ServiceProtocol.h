#pragma once

#include "kadrel.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

// How the library and the printer status-monitor service talk: the names of
// the service's objects for a port, what goes over each pipe, and how long a
// caller waits for the service. The library, the stand-in service, the
// command-line client and the benchmark all take these from here; the tests
// keep a copy of their own, so that a wrong value here still fails them.
namespace com::VornDelvarine::protocol {

// The names under which the service serves a port, each made of a prefix and
// the port name.
inline constexpr std::wstring_view statusPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterstatus.";
inline constexpr std::wstring_view uploadPipePrefix = L"\\\\.\\pipe\\vorndelvarineprinterupload.";
inline constexpr std::wstring_view uploadSemaphorePrefix = L"vorndelvarineprinteruploadsemaphore";

// The semaphore's whole name and its NUL are held in MAX_PATH characters, so
// it takes at most this many characters of the port; a pipe name takes it
// all.
inline constexpr std::size_t semaphoreNameCapacity = MAX_PATH;
inline constexpr std::size_t semaphorePortLength =
    semaphoreNameCapacity - uploadSemaphorePrefix.size() - 1;
static_assert(semaphorePortLength == 224);

// ---- Status pipe ----------------------------------------------------------

// The request is a NUL-terminated narrow text of at most 256 bytes with its
// NUL; the service answers whatever it says. The library sends "status" and
// its NUL, 7 bytes.
inline constexpr std::size_t statusRequestCapacity = 256;
inline constexpr std::array<char, 7> statusRequest{'s', 't', 'a', 't', 'u', 's', '\0'};
static_assert(statusRequest.size() <= statusRequestCapacity);

// The longest wait for a free instance of a status pipe that exists.
inline constexpr DWORD statusInstanceWaitMs = 1000;

// The reply: exactly this many bytes, little-endian. The record's fields come
// from the offsets below, and `data` from the bytes at dataOffset, of which
// the reply holds as many as the record does.
inline constexpr std::size_t statusReplySize = 192;
inline constexpr std::size_t dataOffset = 0x80;
inline constexpr std::size_t dataCapacity = 64;
static_assert(dataCapacity == sizeof(PrinterStatusRecord::data));
static_assert(dataOffset + dataCapacity == statusReplySize);

// One field of PrinterStatusRecord and where the reply carries it.
struct StatusReplyField {
    const char* name; // as in PrinterStatusRecord
    std::size_t recordOffset;
    std::size_t size;
    std::size_t replyOffset;
};

// In the record's order: value0 to value16 first, so that valueN is entry N.
// The reply bytes that no field takes, 0x1C-0x23, 0x28-0x2B, 0x30-0x33,
// 0x3C-0x3F, 0x50-0x5B, 0x60-0x73 and 0x7A-0x7B, are the service's own: the
// library gives them no meaning and copies none of them.
inline constexpr StatusReplyField statusReplyFields[] = {
    {"value0", offsetof(PrinterStatusRecord, value0), sizeof(PrinterStatusRecord::value0), 0x00},
    {"value1", offsetof(PrinterStatusRecord, value1), sizeof(PrinterStatusRecord::value1), 0x04},
    {"value2", offsetof(PrinterStatusRecord, value2), sizeof(PrinterStatusRecord::value2), 0x08},
    {"value3", offsetof(PrinterStatusRecord, value3), sizeof(PrinterStatusRecord::value3), 0x0C},
    {"value4", offsetof(PrinterStatusRecord, value4), sizeof(PrinterStatusRecord::value4), 0x10},
    {"value5", offsetof(PrinterStatusRecord, value5), sizeof(PrinterStatusRecord::value5), 0x14},
    {"value6", offsetof(PrinterStatusRecord, value6), sizeof(PrinterStatusRecord::value6), 0x18},
    {"value7", offsetof(PrinterStatusRecord, value7), sizeof(PrinterStatusRecord::value7), 0x24},
    {"value8", offsetof(PrinterStatusRecord, value8), sizeof(PrinterStatusRecord::value8), 0x2C},
    {"value9", offsetof(PrinterStatusRecord, value9), sizeof(PrinterStatusRecord::value9), 0x34},
    {"value10", offsetof(PrinterStatusRecord, value10), sizeof(PrinterStatusRecord::value10), 0x38},
    {"value11", offsetof(PrinterStatusRecord, value11), sizeof(PrinterStatusRecord::value11), 0x40},
    {"value12", offsetof(PrinterStatusRecord, value12), sizeof(PrinterStatusRecord::value12), 0x44},
    {"value13", offsetof(PrinterStatusRecord, value13), sizeof(PrinterStatusRecord::value13), 0x48},
    {"value14", offsetof(PrinterStatusRecord, value14), sizeof(PrinterStatusRecord::value14), 0x4C},
    {"value15", offsetof(PrinterStatusRecord, value15), sizeof(PrinterStatusRecord::value15), 0x5C},
    {"value16", offsetof(PrinterStatusRecord, value16), sizeof(PrinterStatusRecord::value16), 0x74},
    {"byte0", offsetof(PrinterStatusRecord, byte0), sizeof(PrinterStatusRecord::byte0), 0x78},
    {"byte1", offsetof(PrinterStatusRecord, byte1), sizeof(PrinterStatusRecord::byte1), 0x79},
    {"dataLength", offsetof(PrinterStatusRecord, dataLength),
     sizeof(PrinterStatusRecord::dataLength), 0x7C},
};
inline constexpr std::size_t statusValueCount = 17;

// The field of this name; null for a name the record does not have.
constexpr const StatusReplyField* statusReplyField(std::string_view name) noexcept {
    for (const StatusReplyField& field : statusReplyFields) {
        if (std::string_view(field.name) == name) {
            return &field;
        }
    }
    return nullptr;
}
inline constexpr std::size_t dataLengthOffset = statusReplyField("dataLength")->replyOffset;

namespace detail {
// The fields lie before `data` in the record and in the reply, in the same
// order in both and without overlap, and the record's bytes before `data`
// that they leave are `reserved` alone.
constexpr bool fieldsAreLaidOut() noexcept {
    std::size_t recordEnd = 0;
    std::size_t replyEnd = 0;
    std::size_t recordBytes = 0;
    for (const StatusReplyField& field : statusReplyFields) {
        if (field.recordOffset < recordEnd || field.replyOffset < replyEnd) {
            return false;
        }
        recordEnd = field.recordOffset + field.size;
        replyEnd = field.replyOffset + field.size;
        recordBytes += field.size;
    }
    return recordEnd <= offsetof(PrinterStatusRecord, data) && replyEnd <= dataOffset &&
           recordBytes + sizeof(PrinterStatusRecord::reserved) ==
               offsetof(PrinterStatusRecord, data);
}
// The reply bytes before `data` that no field takes.
constexpr std::size_t untakenReplyBytes() noexcept {
    std::size_t taken = 0;
    for (const StatusReplyField& field : statusReplyFields) {
        taken += field.size;
    }
    return dataOffset - taken;
}
} // namespace detail
static_assert(std::size(statusReplyFields) == statusValueCount + 3);
static_assert(detail::fieldsAreLaidOut());
// The seven gaps listed above: 8 + 4 + 4 + 4 + 12 + 20 + 2 bytes.
static_assert(detail::untakenReplyBytes() == 54);

namespace detail {
template <std::size_t... field>
void copyStatusFields(const std::uint8_t* reply, std::uint8_t* record,
                      std::index_sequence<field...>) noexcept {
    (std::memcpy(record + statusReplyFields[field].recordOffset,
                 reply + statusReplyFields[field].replyOffset, statusReplyFields[field].size),
     ...);
}
} // namespace detail

// Copies each field of the table from a status reply of statusReplySize
// bytes into `record`. Each copy is of a size known when this is compiled, so
// it is one load and one store rather than a call.
inline void copyStatusFields(const std::uint8_t* reply, PrinterStatusRecord& record) noexcept {
    detail::copyStatusFields(reply, reinterpret_cast<std::uint8_t*>(&record),
                             std::make_index_sequence<std::size(statusReplyFields)>());
}

// ---- Upload pipe ----------------------------------------------------------

// What the service receives: where the two texts lie in the caller's
// process, never the texts themselves. Address 0 stands for a null text.
struct UploadRequest {
    std::uint64_t filePath;
    std::uint64_t uploadParameter;
};
inline constexpr std::size_t uploadRequestSize = 16;
static_assert(sizeof(UploadRequest) == uploadRequestSize);

// The reply is read into a block of this many bytes; a longer one fails the
// pipe call with ERROR_MORE_DATA.
inline constexpr std::size_t uploadReplyCapacity = 260;

// The answer that means "done": a reply equal to a leading part of this
// text and its NUL counts.
inline constexpr char finishReply[] = "finish";

// The last-error value for any other answer of at least one byte. It is the
// library's own value, not a Windows error code (it only happens to equal
// ERROR_INVALID_FUNCTION).
inline constexpr DWORD otherAnswerLastError = 1;

// ---- How long a caller waits for the service ------------------------------

// Both exchanges try again at once, with no pause, while the pipe does not
// exist, until this long after the call's start.
inline constexpr DWORD noPipeLimitMs = 1000;
// An upload also tries again while the pipe is broken or bad, until this long
// after the call's start.
inline constexpr DWORD brokenPipeLimitMs = 60000;

// ---- The names in full ----------------------------------------------------

// The semaphore's name in a fixed block, NUL-terminated, for a call that
// must not allocate. The characters after the NUL are left as they were.
using SemaphoreName = std::array<wchar_t, semaphoreNameCapacity>;
inline SemaphoreName uploadSemaphoreNameBlock(std::wstring_view portName) noexcept {
    SemaphoreName name;
    auto end = std::copy(uploadSemaphorePrefix.begin(), uploadSemaphorePrefix.end(), name.begin());
    end = std::copy_n(portName.begin(), std::min(portName.size(), semaphorePortLength), end);
    *end = L'\0';
    return name;
}

// The whole names as strings, for the tools, each made in one allocation of
// exactly the size it needs. Throw std::bad_alloc.
inline std::wstring serviceObjectName(std::wstring_view prefix, std::wstring_view portName) {
    std::wstring name;
    name.reserve(prefix.size() + portName.size());
    name.append(prefix).append(portName);
    return name;
}
inline std::wstring statusPipeName(std::wstring_view portName) {
    return serviceObjectName(statusPipePrefix, portName);
}
inline std::wstring uploadPipeName(std::wstring_view portName) {
    return serviceObjectName(uploadPipePrefix, portName);
}
inline std::wstring uploadSemaphoreName(std::wstring_view portName) {
    return serviceObjectName(uploadSemaphorePrefix, portName.substr(0, semaphorePortLength));
}

} // namespace com::VornDelvarine::protocol
