/*
 * Turns a written description of a reply into the bytes to send. The two reply parsers look at the
 * prefix and hand the rest to a converter: UTF-8 text, parseHex, or parseFields, which starts from
 * a zero-filled reply of fixed size and writes the named fields into it. Text that fits no form
 * ends in refuse, whose std::invalid_argument quotes the part at fault. Nothing is kept between
 * calls.
 */
#include "tools/service/ReplyDescription.h"

#include "protocol/ServiceProtocol.h"
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace kadrel::tools {
namespace {

namespace protocol = com::VornDelvarine::protocol;

[[noreturn]] void refuse(const std::string& what, std::wstring_view description) {
    throw std::invalid_argument(what + ": " + inQuotes(description));
}

// A description shorter than the prefix is no error: substr clamps the length, the comparison
// fails and the result is empty. A bare "hex:" does match and gives an empty rest.
std::optional<std::wstring_view> after(std::wstring_view description, std::wstring_view prefix) {
    if (description.substr(0, prefix.size()) != prefix) {
        return std::nullopt;
    }
    return description.substr(prefix.size());
}

int hexDigit(wchar_t c) noexcept {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

std::uint32_t parseNumber(std::wstring_view text, std::uint32_t maximum) {
    const std::wstring digits(text);
    wchar_t* end = nullptr;
    // wcstoull sets errno on overflow but never clears it, so an older ERANGE would refuse a good
    // number.
    errno = 0;
    // Decimal, or hexadecimal after 0x: a leading 0 is no octal prefix.
    const bool hexadecimal =
        digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X');
    const wchar_t* const first = digits.c_str() + (hexadecimal ? 2 : 0);
    const unsigned long long value = std::wcstoull(first, &end, hexadecimal ? 16 : 10);
    // wcstoull itself skips leading blanks and takes a sign, turning -1 into a huge value, so the
    // first character is checked here. The end check refuses whatever is left over, such as the x
    // of a bare 0x.
    if (*first == L'\0' || *first == L'-' || *first == L'+' || std::iswspace(*first) ||
        end != digits.c_str() + digits.size() || errno == ERANGE || value > maximum) {
        refuse("not a number from 0 to " + std::to_string(maximum), text);
    }
    return static_cast<std::uint32_t>(value);
}

// A field's value in its place, little-endian.
void put(Bytes& reply, const protocol::StatusReplyField& field, std::uint32_t value) noexcept {
    // In a four-byte field 258 (0x102) becomes 02 01 00 00. The value has 32 bits, so a field may
    // have at most four bytes: shifting by 32 or more is undefined.
    for (std::size_t i = 0; i < field.size; ++i) {
        reply[field.replyOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// One of the record's own names, which every caller here spells out.
const protocol::StatusReplyField& fieldNamed(std::string_view name) noexcept {
    return *protocol::statusReplyField(name);
}

Bytes parseFields(std::wstring_view fields) {
    Bytes reply(protocol::statusReplySize, 0);
    std::optional<std::uint32_t> dataLength;
    std::size_t dataSize = 0;
    while (!fields.empty()) {
        const std::size_t comma = fields.find(L',');
        const std::wstring_view field = fields.substr(0, comma);
        // A comma at the very end leaves nothing behind it and simply ends the loop.
        fields = comma == std::wstring_view::npos ? std::wstring_view() : fields.substr(comma + 1);

        const std::size_t equals = field.find(L'=');
        if (equals == std::wstring_view::npos) {
            refuse("a field needs NAME=VALUE", field);
        }
        const std::wstring name(field.substr(0, equals));
        const std::wstring_view value = field.substr(equals + 1);
        if (name == L"data") {
            const Bytes data = parseHex(value);
            if (data.size() > protocol::dataCapacity) {
                refuse("data holds at most " + std::to_string(protocol::dataCapacity) + " bytes",
                       value);
            }
            std::copy(data.begin(), data.end(), reply.begin() + protocol::dataOffset);
            dataSize = data.size();
        } else if (name == L"dataLength") {
            // Held back until all fields are read, so that a given length wins over the size of
            // data wherever it stands, and may differ from it.
            dataLength = parseNumber(value, std::numeric_limits<std::uint32_t>::max());
        } else if (name == L"byte0" || name == L"byte1") {
            put(reply, fieldNamed(utf8(name)), parseNumber(value, 0xFF));
        } else if (name.size() > 5 && name.compare(0, 5, L"value") == 0) {
            // The index is read like any other number, so value00 and value0x1 get through here;
            // the check after it refuses them, which leaves one spelling for each field.
            const std::uint32_t index =
                parseNumber(std::wstring_view(name).substr(5), protocol::statusValueCount - 1);
            if (name.size() > 6 && name[5] == L'0') {
                refuse("unknown field", name);
            }
            // Relies on the table starting with value0 and going on in number order.
            put(reply, protocol::statusReplyFields[index],
                parseNumber(value, std::numeric_limits<std::uint32_t>::max()));
        } else {
            refuse("unknown field", name);
        }
    }
    put(reply, fieldNamed("dataLength"), dataLength.value_or(static_cast<std::uint32_t>(dataSize)));
    return reply;
}

} // namespace

Bytes parseHex(std::wstring_view digits) {
    if (digits.size() % 2 != 0) {
        refuse("hex bytes need an even number of digits", digits);
    }
    Bytes bytes;
    bytes.reserve(digits.size() / 2);
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        // The even count checked above keeps digits[i + 1] in range. For 0B the digits are 0 and
        // 11, so the byte is 0 * 16 + 11 = 11.
        const int high = hexDigit(digits[i]);
        const int low = hexDigit(digits[i + 1]);
        if (high < 0 || low < 0) {
            refuse("not hex bytes", digits);
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

Bytes parseUploadReply(std::wstring_view description) {
    if (description == L"none") {
        return {};
    }
    if (const auto text = after(description, L"text:")) {
        const std::string bytes = utf8(*text);
        return Bytes(bytes.begin(), bytes.end());
    }
    if (const auto digits = after(description, L"hex:")) {
        return parseHex(*digits);
    }
    refuse("an upload reply is text:TEXT, hex:BYTES or none", description);
}

Bytes parseStatusReply(std::wstring_view description) {
    if (const auto fields = after(description, L"fields:")) {
        return parseFields(*fields);
    }
    if (const auto digits = after(description, L"hex:")) {
        return parseHex(*digits);
    }
    refuse("a status reply is fields:NAME=VALUE,... or hex:BYTES", description);
}

} // namespace kadrel::tools
