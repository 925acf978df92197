#include "client/StatusReply.h"

#include <algorithm>
#include <cstring>

namespace com::VornDelvarine::client {
namespace {

constexpr std::size_t dataOffset = 0x80;
constexpr std::size_t dataCapacity = sizeof(PrinterStatusRecord::data);
static_assert(dataOffset + dataCapacity == std::tuple_size_v<StatusReply>);

// Reply values are little-endian, as is every Windows x64 process.
DWORD dwordAt(const StatusReply& reply, std::size_t offset) noexcept {
    DWORD value;
    std::memcpy(&value, reply.data() + offset, sizeof(value));
    return value;
}

} // namespace

bool copyStatusReply(const StatusReply& reply, DWORD bytesRead,
                     PrinterStatusRecord& record) noexcept {
    if (bytesRead != reply.size() ||
        std::all_of(reply.begin(), reply.end(), [](std::uint8_t b) { return b == 0; })) {
        return false;
    }
    const DWORD dataLength = dwordAt(reply, 0x7C);
    // A larger count would tell the caller that more bytes are valid than
    // the record can hold.
    if (dataLength > dataCapacity) {
        return false;
    }
    record.value0 = dwordAt(reply, 0x00);
    record.value1 = dwordAt(reply, 0x04);
    record.value2 = dwordAt(reply, 0x08);
    record.value3 = dwordAt(reply, 0x0C);
    record.value4 = dwordAt(reply, 0x10);
    record.value5 = dwordAt(reply, 0x14);
    record.value6 = dwordAt(reply, 0x18);
    record.value7 = dwordAt(reply, 0x24);
    record.value8 = dwordAt(reply, 0x2C);
    record.value9 = dwordAt(reply, 0x34);
    record.value10 = dwordAt(reply, 0x38);
    record.value11 = dwordAt(reply, 0x40);
    record.value12 = dwordAt(reply, 0x44);
    record.value13 = dwordAt(reply, 0x48);
    record.value14 = dwordAt(reply, 0x4C);
    record.value15 = dwordAt(reply, 0x5C);
    record.value16 = dwordAt(reply, 0x74);
    record.byte0 = reply[0x78];
    record.byte1 = reply[0x79];
    record.dataLength = dataLength;
    std::copy_n(reply.begin() + dataOffset, dataLength, record.data);
    return true;
}

} // namespace com::VornDelvarine::client
