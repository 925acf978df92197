#include "client/StatusReply.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace com::VornDelvarine::client {
namespace {

// Eight bytes at a time: the reply is a whole number of words.
bool allZero(const StatusReply& reply) noexcept {
    static_assert(protocol::statusReplySize % sizeof(std::uint64_t) == 0);
    std::uint64_t any = 0;
    for (std::size_t offset = 0; offset < reply.size(); offset += sizeof(any)) {
        std::uint64_t word;
        std::memcpy(&word, reply.data() + offset, sizeof(word));
        any |= word;
    }
    return any == 0;
}

} // namespace

bool copyStatusReply(const StatusReply& reply, DWORD bytesRead,
                     PrinterStatusRecord& record) noexcept {
    if (bytesRead != reply.size() || allZero(reply)) {
        return false;
    }
    // Reply values are little-endian, as is every Windows x64 process.
    DWORD dataLength;
    std::memcpy(&dataLength, reply.data() + protocol::dataLengthOffset, sizeof(dataLength));
    // A larger count would tell the caller that more bytes are valid than
    // the record can hold.
    if (dataLength > protocol::dataCapacity) {
        return false;
    }
    protocol::copyStatusFields(reply.data(), record);
    std::copy_n(reply.begin() + protocol::dataOffset, dataLength, record.data);
    return true;
}

} // namespace com::VornDelvarine::client
