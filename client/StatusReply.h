#pragma once

#include "kadrel.h"

#include "protocol/ServiceProtocol.h"

#include <array>
#include <cstdint>

namespace com::VornDelvarine::client {

// The service's answer on the status pipe: exactly this many bytes.
using StatusReply = std::array<std::uint8_t, protocol::statusReplySize>;

// Copies a usable reply into the caller's record and says whether it was
// usable: exactly 192 bytes read, not all zero, and no more data than the
// record holds. An unusable reply leaves the record exactly as it was, and
// only then may the reply's bytes be anything at all.
bool copyStatusReply(const StatusReply& reply, DWORD bytesRead,
                     PrinterStatusRecord& record) noexcept;

} // namespace com::VornDelvarine::client
