/*
 * Binds each spooler record type to an interface identifier and a fixed trace name, then gives
 * every such pair a short interface name and a short class name. The pair of record type and
 * identifier address is the key throughout: it selects the TypedBufferTraceName specialization and
 * forms the arguments of ITypedMemoryBuffer and TypedMemoryBuffer. The order matters, since the
 * identifiers must exist before their addresses are used, and a specialization must be declared
 * before anything instantiates the template for its pair. The identifiers are inline variables, so
 * each has one address in the whole program and a pair means the same type in every source file.
 */
#pragma once

#include "core/InterfaceId.h"
#include "core/TypedMemoryBuffer.h"

#include <windows.h>
#include <winspool.h>

// The spooler's information records that the printer object reads and
// writes, each held in its own instance of the typed memory buffer: the
// identifier of each instance's interface, the trace name of its constructor,
// and a short name for the interface and the class.

namespace com::VornDelvarine {

namespace win32api {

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

// The constructor trace names of the typed buffers. They are part of the
// diagnostics' contract and so are written out, not made by the compiler.

template <>
struct TypedBufferTraceName<PRINTER_INFO_1W, &win32api::IID_Managed_PRINTER_INFO_1> {
    // The adjacent literals join into one string, so the space that ends a piece is part of the
    // name: without the one after "const" the text would read "constcom::VornDelvarine". A static
    // constexpr member is implicitly inline, so the array needs no definition in a source file.
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_1W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_1>::TypedMemoryBuffer";
};

// The specializations stand in the namespace that encloses win32api, where the template they
// specialize belongs. That is why win32api is closed above them and opened again for the short
// names.
template <>
struct TypedBufferTraceName<PRINTER_INFO_2W, &win32api::IID_Managed_PRINTER_INFO_2> {
    // The record number occurs in three places that must agree: the record type, the identifier
    // and this text. The compiler checks only that the first two exist, so a block copied for a
    // new record still compiles with the old number in its text.
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_2W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_2>::TypedMemoryBuffer";
};

// PRINTER_INFO_3 has no W form because it holds just a security descriptor pointer and no text.
// Its type and its struct tag are therefore both written without the suffix.
template <>
struct TypedBufferTraceName<PRINTER_INFO_3, &win32api::IID_Managed_PRINTER_INFO_3> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_3,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_3>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_4W, &win32api::IID_Managed_PRINTER_INFO_4> {
    // The text names the struct tag, with its leading underscore, while the template argument is
    // the typedef. Both carry the W, so neither the type nor the name depends on whether UNICODE
    // is defined.
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_4W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_4>::TypedMemoryBuffer";
};

// PRINTER_INFO_5W points to its printer and port names. When the spooler fills a buffer, these
// texts lie in the same block behind the struct, so a copy of the struct alone would still point
// into the old buffer.
template <>
struct TypedBufferTraceName<PRINTER_INFO_5W, &win32api::IID_Managed_PRINTER_INFO_5> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_5W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_5>::TypedMemoryBuffer";
};

// PRINTER_INFO_6 is a single status DWORD, with neither text nor pointers, so like level 3 it has
// no W form.
template <>
struct TypedBufferTraceName<PRINTER_INFO_6, &win32api::IID_Managed_PRINTER_INFO_6> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_6,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_6>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_7W, &win32api::IID_Managed_PRINTER_INFO_7> {
    // The part after the last "::" repeats the class name, which is how the string denotes the
    // constructor rather than the class.
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_7W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_7>::TypedMemoryBuffer";
};

// PRINTER_INFO_8W and PRINTER_INFO_9W have the same layout, one DEVMODE pointer each, but level 8
// is the printer's global default and level 9 the per-user default. Separate record types and
// identifiers make their buffers different types.
template <>
struct TypedBufferTraceName<PRINTER_INFO_8W, &win32api::IID_Managed_PRINTER_INFO_8> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_8W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_8>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_9W, &win32api::IID_Managed_PRINTER_INFO_9> {
    // The 9 is the only thing that sets this text apart from the level 8 one, so in a trace it
    // alone tells which of the two default settings was being buffered.
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_9W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_9>::TypedMemoryBuffer";
};

// From here on the records describe print jobs, and their levels are counted separately from the
// printer's: JOB_INFO_1W and PRINTER_INFO_1W share a number but no layout.
template <>
struct TypedBufferTraceName<JOB_INFO_1W, &win32api::IID_Managed_JOB_INFO_1> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _JOB_INFO_1W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_JOB_INFO_1>::TypedMemoryBuffer";
};

// JOB_INFO_2W also points to a DEVMODE and a security descriptor besides its texts, so a buffer
// the spooler fills for it is normally larger than the struct itself.
template <>
struct TypedBufferTraceName<JOB_INFO_2W, &win32api::IID_Managed_JOB_INFO_2> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _JOB_INFO_2W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_JOB_INFO_2>::TypedMemoryBuffer";
};

// JOB_INFO_3 consists of DWORDs that link one job to the job that follows it, hence no W form.
// IWin32Printer only sends this record, through setJobInfo3, and has no reader for it, so a caller
// has to fill the buffer itself.
template <>
struct TypedBufferTraceName<JOB_INFO_3, &win32api::IID_Managed_JOB_INFO_3> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _JOB_INFO_3,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_JOB_INFO_3>::TypedMemoryBuffer";
};

namespace win32api {

// Each record kind as an interface (I...) and as the class that is created.
using IPrinterInfo1Buffer = ITypedMemoryBuffer<PRINTER_INFO_1W, &IID_Managed_PRINTER_INFO_1>;
using PrinterInfo1Buffer = TypedMemoryBuffer<PRINTER_INFO_1W, &IID_Managed_PRINTER_INFO_1>;
using IPrinterInfo2Buffer = ITypedMemoryBuffer<PRINTER_INFO_2W, &IID_Managed_PRINTER_INFO_2>;
using PrinterInfo2Buffer = TypedMemoryBuffer<PRINTER_INFO_2W, &IID_Managed_PRINTER_INFO_2>;
using IPrinterInfo3Buffer = ITypedMemoryBuffer<PRINTER_INFO_3, &IID_Managed_PRINTER_INFO_3>;
using PrinterInfo3Buffer = TypedMemoryBuffer<PRINTER_INFO_3, &IID_Managed_PRINTER_INFO_3>;
using IPrinterInfo4Buffer = ITypedMemoryBuffer<PRINTER_INFO_4W, &IID_Managed_PRINTER_INFO_4>;
using PrinterInfo4Buffer = TypedMemoryBuffer<PRINTER_INFO_4W, &IID_Managed_PRINTER_INFO_4>;
using IPrinterInfo5Buffer = ITypedMemoryBuffer<PRINTER_INFO_5W, &IID_Managed_PRINTER_INFO_5>;
using PrinterInfo5Buffer = TypedMemoryBuffer<PRINTER_INFO_5W, &IID_Managed_PRINTER_INFO_5>;
using IPrinterInfo6Buffer = ITypedMemoryBuffer<PRINTER_INFO_6, &IID_Managed_PRINTER_INFO_6>;
using PrinterInfo6Buffer = TypedMemoryBuffer<PRINTER_INFO_6, &IID_Managed_PRINTER_INFO_6>;
using IPrinterInfo7Buffer = ITypedMemoryBuffer<PRINTER_INFO_7W, &IID_Managed_PRINTER_INFO_7>;
using PrinterInfo7Buffer = TypedMemoryBuffer<PRINTER_INFO_7W, &IID_Managed_PRINTER_INFO_7>;
using IPrinterInfo8Buffer = ITypedMemoryBuffer<PRINTER_INFO_8W, &IID_Managed_PRINTER_INFO_8>;
using PrinterInfo8Buffer = TypedMemoryBuffer<PRINTER_INFO_8W, &IID_Managed_PRINTER_INFO_8>;
using IPrinterInfo9Buffer = ITypedMemoryBuffer<PRINTER_INFO_9W, &IID_Managed_PRINTER_INFO_9>;
using PrinterInfo9Buffer = TypedMemoryBuffer<PRINTER_INFO_9W, &IID_Managed_PRINTER_INFO_9>;
using IJobInfo1Buffer = ITypedMemoryBuffer<JOB_INFO_1W, &IID_Managed_JOB_INFO_1>;
using JobInfo1Buffer = TypedMemoryBuffer<JOB_INFO_1W, &IID_Managed_JOB_INFO_1>;
using IJobInfo2Buffer = ITypedMemoryBuffer<JOB_INFO_2W, &IID_Managed_JOB_INFO_2>;
using JobInfo2Buffer = TypedMemoryBuffer<JOB_INFO_2W, &IID_Managed_JOB_INFO_2>;
using IJobInfo3Buffer = ITypedMemoryBuffer<JOB_INFO_3, &IID_Managed_JOB_INFO_3>;
using JobInfo3Buffer = TypedMemoryBuffer<JOB_INFO_3, &IID_Managed_JOB_INFO_3>;

} // namespace win32api

} // namespace com::VornDelvarine
