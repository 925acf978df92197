#pragma once

#include <cstdint>

namespace com::VornDelvarine {

// A 128-bit interface identifier laid out as the Windows GUID. Identifiers are
// only ever compared for equality.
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
// program, which the typed-buffer templates take as their argument.

// {EFEE13BF-085F-4A9D-9385-590B836D7119}
inline constexpr _InterfaceId IID_IRefCounted2{
    0xEFEE13BF, 0x085F, 0x4A9D, {0x93, 0x85, 0x59, 0x0B, 0x83, 0x6D, 0x71, 0x19}};
// {DFF47404-2E01-4FFC-A1A9-13B0F60F662F}
inline constexpr _InterfaceId IID_IMemoryBuffer{
    0xDFF47404, 0x2E01, 0x4FFC, {0xA1, 0xA9, 0x13, 0xB0, 0xF6, 0x0F, 0x66, 0x2F}};

namespace win32api {

// The printer object's interface, IWin32Printer.
// {409D427B-40F3-45C5-B876-D28C6CCF51BF}
inline constexpr _InterfaceId IID_IWin32Printer{
    0x409D427B, 0x40F3, 0x45C5, {0xB8, 0x76, 0xD2, 0x8C, 0x6C, 0xCF, 0x51, 0xBF}};

// Typed buffers of the spooler's information records, one per record kind.
// {BF766531-2C3A-460F-A1D6-8C64AF789AAB}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_1{
    0xBF766531, 0x2C3A, 0x460F, {0xA1, 0xD6, 0x8C, 0x64, 0xAF, 0x78, 0x9A, 0xAB}};
// {268E842A-5875-4267-9502-DF8ED2CE2E63}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_2{
    0x268E842A, 0x5875, 0x4267, {0x95, 0x02, 0xDF, 0x8E, 0xD2, 0xCE, 0x2E, 0x63}};
// {46F382C6-1323-4F52-9117-FE6397BF495D}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_3{
    0x46F382C6, 0x1323, 0x4F52, {0x91, 0x17, 0xFE, 0x63, 0x97, 0xBF, 0x49, 0x5D}};
// {FCDA7C6F-94BF-4D65-AEE2-5E79783BA6AA}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_4{
    0xFCDA7C6F, 0x94BF, 0x4D65, {0xAE, 0xE2, 0x5E, 0x79, 0x78, 0x3B, 0xA6, 0xAA}};
// {CC010FAC-64BE-4582-B48D-842593A9F32C}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_5{
    0xCC010FAC, 0x64BE, 0x4582, {0xB4, 0x8D, 0x84, 0x25, 0x93, 0xA9, 0xF3, 0x2C}};
// {BD7DF16F-0478-4999-99A4-A52A7232066A}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_6{
    0xBD7DF16F, 0x0478, 0x4999, {0x99, 0xA4, 0xA5, 0x2A, 0x72, 0x32, 0x06, 0x6A}};
// {68EECFA3-13CD-41B0-8C9C-0055A8219D6E}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_7{
    0x68EECFA3, 0x13CD, 0x41B0, {0x8C, 0x9C, 0x00, 0x55, 0xA8, 0x21, 0x9D, 0x6E}};
// {EDFC2C57-14C5-4623-867B-ED9B9DCFB28D}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_8{
    0xEDFC2C57, 0x14C5, 0x4623, {0x86, 0x7B, 0xED, 0x9B, 0x9D, 0xCF, 0xB2, 0x8D}};
// {A3E5ECD0-E409-4EAE-99D2-3393A43B678A}
inline constexpr _InterfaceId IID_Managed_PRINTER_INFO_9{
    0xA3E5ECD0, 0xE409, 0x4EAE, {0x99, 0xD2, 0x33, 0x93, 0xA4, 0x3B, 0x67, 0x8A}};
// {B68960F6-F14F-4FF8-AB8F-BDBEFB09E4A2}
inline constexpr _InterfaceId IID_Managed_JOB_INFO_1{
    0xB68960F6, 0xF14F, 0x4FF8, {0xAB, 0x8F, 0xBD, 0xBE, 0xFB, 0x09, 0xE4, 0xA2}};
// {0ADCBA7A-217B-4CF0-A701-7CD7FCD8E64D}
inline constexpr _InterfaceId IID_Managed_JOB_INFO_2{
    0x0ADCBA7A, 0x217B, 0x4CF0, {0xA7, 0x01, 0x7C, 0xD7, 0xFC, 0xD8, 0xE6, 0x4D}};
// The library's own identifier for the JOB_INFO_3 buffer that setJobInfo3 takes.
// {F8A1C226-D7BB-4BAC-AE8B-5E652DF4C52C}
inline constexpr _InterfaceId IID_Managed_JOB_INFO_3{
    0xF8A1C226, 0xD7BB, 0x4BAC, {0xAE, 0x8B, 0x5E, 0x65, 0x2D, 0xF4, 0xC5, 0x2C}};

} // namespace win32api

} // namespace com::VornDelvarine
