#pragma once

#include "core/InterfaceId.h"
#include "core/TypedMemoryBuffer.h"

#include <windows.h>
#include <winspool.h>

namespace com::VornDelvarine {

// The constructor trace names of the typed buffers. They are part of the
// diagnostics' contract and so are written out, not made by the compiler.

template <>
struct TypedBufferTraceName<PRINTER_INFO_1W, &win32api::IID_Managed_PRINTER_INFO_1> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_1W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_1>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_2W, &win32api::IID_Managed_PRINTER_INFO_2> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_2W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_2>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_3, &win32api::IID_Managed_PRINTER_INFO_3> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_3,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_3>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_4W, &win32api::IID_Managed_PRINTER_INFO_4> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_4W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_4>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_5W, &win32api::IID_Managed_PRINTER_INFO_5> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_5W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_5>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_6, &win32api::IID_Managed_PRINTER_INFO_6> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_6,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_6>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_7W, &win32api::IID_Managed_PRINTER_INFO_7> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_7W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_7>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_8W, &win32api::IID_Managed_PRINTER_INFO_8> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_8W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_8>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<PRINTER_INFO_9W, &win32api::IID_Managed_PRINTER_INFO_9> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _PRINTER_INFO_9W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_PRINTER_INFO_9>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<JOB_INFO_1W, &win32api::IID_Managed_JOB_INFO_1> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _JOB_INFO_1W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_JOB_INFO_1>::TypedMemoryBuffer";
};

template <>
struct TypedBufferTraceName<JOB_INFO_2W, &win32api::IID_Managed_JOB_INFO_2> {
    static constexpr char value[] =
        "com::VornDelvarine::TypedMemoryBuffer<struct _JOB_INFO_2W,&struct "
        "com::VornDelvarine::_InterfaceId const "
        "com::VornDelvarine::win32api::IID_Managed_JOB_INFO_2>::TypedMemoryBuffer";
};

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
