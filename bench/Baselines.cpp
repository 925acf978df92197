#include "bench/Baselines.h"

#include "tools/common/Handle.h"
#include "tools/common/PrinterHandle.h"

#include <winspool.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace kadrel::bench {
namespace {

using com::VornDelvarine::client::statusPipeName;
using com::VornDelvarine::client::uploadPipeName;
using com::VornDelvarine::client::uploadSemaphoreName;

constexpr char statusRequest[] = "status"; // sent with its NUL
constexpr DWORD statusReplySize = 192;
constexpr DWORD statusInstanceWaitMs = 1000;
constexpr DWORD uploadReplyCapacity = 260;

// Opened as the library's printer object opens it.
tools::PrinterHandle openPrinter(const std::wstring& name) noexcept {
    return tools::PrinterHandle::open(name,
                                      {const_cast<LPWSTR>(L"RAW"), nullptr, PRINTER_ALL_ACCESS});
}

// The level-2 size query: it fails by design, with the size in `needed`.
DWORD info2Size(HANDLE printer) noexcept {
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    return needed;
}

} // namespace

BOOL bareStatusQuery(const std::wstring& printerName) {
    const tools::PrinterHandle printer = openPrinter(printerName);
    if (!printer) {
        return FALSE;
    }
    DWORD needed = info2Size(printer.get());
    if (needed == 0) {
        return FALSE;
    }
    // Left uninitialised, as the library's record block is.
    const std::unique_ptr<BYTE[]> block(new BYTE[needed]);
    if (!::GetPrinterW(printer.get(), 2, block.get(), needed, &needed)) {
        return FALSE;
    }
    const auto* const info = reinterpret_cast<const PRINTER_INFO_2W*>(block.get());
    if (info->pPortName == nullptr) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }

    char request[256] = {};
    std::copy_n(statusRequest, sizeof(statusRequest), request);
    std::array<std::uint8_t, statusReplySize> reply{};
    DWORD bytesRead = 0;
    if (!::CallNamedPipeW(statusPipeName(info->pPortName).c_str(), request, sizeof(statusRequest),
                          reply.data(), statusReplySize, &bytesRead, statusInstanceWaitMs)) {
        return FALSE;
    }
    if (bytesRead != statusReplySize) {
        ::SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return TRUE;
}

BOOL bareUpload(const std::wstring& portName, const wchar_t* filePath,
                const wchar_t* uploadParameter) {
    std::array<char, uploadReplyCapacity> reply{};
    const std::wstring pipe = uploadPipeName(portName);
    std::uint64_t request[2] = {reinterpret_cast<std::uintptr_t>(filePath),
                                reinterpret_cast<std::uintptr_t>(uploadParameter)};

    // On the stack, as the library builds it: no heap block for this name.
    const auto semaphoreName = com::VornDelvarine::client::uploadSemaphoreNameBlock(portName);
    {
        const tools::Handle semaphore(::CreateSemaphoreW(nullptr, 0, 1, semaphoreName.data()));
        ::WaitForSingleObject(semaphore.get(), INFINITE);
    }

    DWORD bytesRead = 0;
    if (!::CallNamedPipeW(pipe.c_str(), request, sizeof(request), reply.data(), uploadReplyCapacity,
                          &bytesRead, NMPWAIT_USE_DEFAULT_WAIT)) {
        return FALSE;
    }
    if (bytesRead == 0) {
        ::SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return TRUE;
}

DWORD printerInfo2Size(const std::wstring& printerName) {
    const tools::PrinterHandle printer = openPrinter(printerName);
    return printer ? info2Size(printer.get()) : 0;
}

} // namespace kadrel::bench
