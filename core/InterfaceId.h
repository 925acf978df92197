#pragma once

#include <cstdint>

namespace com::VornDelvarine {

// A 128-bit interface identifier laid out as the Windows GUID. Identifiers are
// only ever compared for equality.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the framework's name
struct _InterfaceId {
    std::uint32_t data1;
    std::uint16_t data2;
    std::uint16_t data3;
    std::uint8_t data4[8];
};
static_assert(sizeof(_InterfaceId) == 16, "an interface identifier is a 16-byte GUID");

constexpr bool operator==(const _InterfaceId& left, const _InterfaceId& right) noexcept {
    if (left.data1 != right.data1 || left.data2 != right.data2 || left.data3 != right.data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (left.data4[i] != right.data4[i]) {
            return false;
        }
    }
    return true;
}

constexpr bool operator!=(const _InterfaceId& left, const _InterfaceId& right) noexcept {
    return !(left == right);
}

// The identifiers are inline variables: each has one address in the whole
// program, which the typed-buffer templates take as their argument. Those of
// the spooler's interfaces and records are defined beside them, in spooler/.

// {EFEE13BF-085F-4A9D-9385-590B836D7119}
inline constexpr _InterfaceId IID_IRefCounted2{
    0xEFEE13BF, 0x085F, 0x4A9D, {0x93, 0x85, 0x59, 0x0B, 0x83, 0x6D, 0x71, 0x19}};
// {DFF47404-2E01-4FFC-A1A9-13B0F60F662F}
inline constexpr _InterfaceId IID_IMemoryBuffer{
    0xDFF47404, 0x2E01, 0x4FFC, {0xA1, 0xA9, 0x13, 0xB0, 0xF6, 0x0F, 0x66, 0x2F}};

} // namespace com::VornDelvarine
