#pragma once

#include "core/IMemoryBuffer.h"
#include "core/IRefCounted2.h"
#include "core/InterfacePtr.h"
#include "core/StackTraceManager.h"
#include "spooler/RecordBuffers.h"

#include <windows.h>
#include <winspool.h>

namespace com::VornDelvarine::win32api {

// {409D427B-40F3-45C5-B876-D28C6CCF51BF}
inline constexpr _InterfaceId IID_IWin32Printer{
    0x409D427B, 0x40F3, 0x45C5, {0xB8, 0x76, 0xD2, 0x8C, 0x6C, 0xCF, 0x51, 0xBF}};

// One printer opened through the print spooler: raw document output, the
// printer's information records, its jobs, its data values and its deletion.
// Every spooler failure reaches the caller as a Win32APIException.
//
// Handles of records are taken by value: an operation holds the record for
// the call and releases it on return, whether it succeeds or throws.
class IWin32Printer : public IRefCounted2 {
public:
    // Document output, in the order startDoc, then per page startPage,
    // writePrinter..., endPage, and last endDoc. The spooler judges the order.
    virtual DWORD startDoc(StackTraceManager& trace, DWORD level, const BYTE* docInfo) = 0;
    virtual BOOL startPage(StackTraceManager& trace) = 0;
    // Returns the bytes the spooler took, which may be fewer than given.
    virtual DWORD writePrinter(StackTraceManager& trace, const void* bytes, DWORD byteCount) = 0;
    virtual BOOL endPage(StackTraceManager& trace) = 0;
    virtual BOOL endDoc(StackTraceManager& trace) = 0;

    // Printer information: each reader returns a new buffer, sized by the
    // spooler, holding the record and everything it points to.
    virtual InterfacePtr<IPrinterInfo1Buffer> getPrinterInfo1(StackTraceManager& trace) = 0;
    virtual InterfacePtr<IPrinterInfo2Buffer> getPrinterInfo2(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo2(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo2Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo3Buffer> getPrinterInfo3(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo3(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo3Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo4Buffer> getPrinterInfo4(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo4(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo4Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo5Buffer> getPrinterInfo5(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo5(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo5Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo6Buffer> getPrinterInfo6(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo6(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo6Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo7Buffer> getPrinterInfo7(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo7(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo7Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo8Buffer> getPrinterInfo8(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo8(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo8Buffer> info) = 0;
    virtual InterfacePtr<IPrinterInfo9Buffer> getPrinterInfo9(StackTraceManager& trace) = 0;
    virtual void setPrinterInfo9(StackTraceManager& trace,
                                 InterfacePtr<IPrinterInfo9Buffer> info) = 0;
    // A printer control code, sent without a record.
    virtual void setPrinterCommand(StackTraceManager& trace, DWORD command) = 0;

    // Jobs of this printer, by any job id; commands are job control codes
    // (0 for none) and are sent together with the record.
    virtual InterfacePtr<IJobInfo1Buffer> getJobInfo1(StackTraceManager& trace, DWORD jobId) = 0;
    virtual void setJobInfo1(StackTraceManager& trace, DWORD jobId,
                             InterfacePtr<IJobInfo1Buffer> info, DWORD command) = 0;
    virtual InterfacePtr<IJobInfo2Buffer> getJobInfo2(StackTraceManager& trace, DWORD jobId) = 0;
    virtual void setJobInfo2(StackTraceManager& trace, DWORD jobId,
                             InterfacePtr<IJobInfo2Buffer> info, DWORD command) = 0;
    virtual void setJobInfo3(StackTraceManager& trace, DWORD jobId,
                             InterfacePtr<IJobInfo3Buffer> info, DWORD command) = 0;
    virtual void setJobInfoCommand(StackTraceManager& trace, DWORD jobId, DWORD command) = 0;

    // The raw bytes of one printer data value; *type, when given, receives
    // its registry type.
    virtual InterfacePtr<IMemoryBuffer> getPrinterDataEx(StackTraceManager& trace,
                                                         const wchar_t* keyName,
                                                         const wchar_t* valueName, DWORD* type) = 0;
    // The object keeps its handle: the last release closes it as usual.
    virtual BOOL deletePrinter(StackTraceManager& trace) = 0;

protected:
    ~IWin32Printer() = default;
};

} // namespace com::VornDelvarine::win32api

template <>
struct com::VornDelvarine::InterfaceIdOf<com::VornDelvarine::win32api::IWin32Printer> {
    static constexpr const _InterfaceId* value = &win32api::IID_IWin32Printer;
};
