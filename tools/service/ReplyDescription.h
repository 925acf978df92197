#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kadrel::tools {

using Bytes = std::vector<std::uint8_t>;

// Each throws std::invalid_argument, with a message for the user, when the
// text does not describe a reply.

// Pairs of hex digits, e.g. "0a0B00"; empty gives no bytes.
Bytes parseHex(std::wstring_view digits);

// "text:TEXT" (its bytes, UTF-8, no NUL), "hex:BYTES", or "none" (an empty
// message).
Bytes parseUploadReply(std::wstring_view description);

// "hex:BYTES" of any length, or "fields:NAME=VALUE,..." for a 192-byte reply
// laid out as the library reads it: value0..value16, byte0, byte1 and
// dataLength are numbers (decimal or 0x hex), data is hex of up to 64 bytes.
// dataLength defaults to the length of data; other bytes are zero.
Bytes parseStatusReply(std::wstring_view description);

} // namespace kadrel::tools
