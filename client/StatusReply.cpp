#include "client/StatusReply.h"

#include <algorithm>
#include <cstring>

namespace com::VornDelvarine::client {

bool copyStatusReply(const StatusReply& reply, DWORD bytesRead,
                     PrinterStatusRecord& record) noexcept {
    if (bytesRead != reply.size() ||
        std::all_of(reply.begin(), reply.end(), [](std::uint8_t b) { return b == 0; })) {
        return false;
    }
    // Reply values are little-endian, as is every Windows x64 process.
    DWORD dataLength;
    std::memcpy(&dataLength, reply.data() + dataLengthOffset, sizeof(dataLength));
    // A larger count would tell the caller that more bytes are valid than
    // the record can hold.
    if (dataLength > dataCapacity) {
        return false;
    }
    auto* const recordBytes = reinterpret_cast<std::uint8_t*>(&record);
    for (const StatusReplyField& field : statusReplyFields) {
        std::memcpy(recordBytes + field.recordOffset, reply.data() + field.replyOffset, field.size);
    }
    std::copy_n(reply.begin() + dataOffset, dataLength, record.data);
    return true;
}

} // namespace com::VornDelvarine::client
