#include "bench/Baselines.h"

#include "base/UniqueHandle.h"
#include "client/PipeName.h"
#include "tools/common/OpenPrinter.h"

#include <winspool.h>

#include <array>
#include <cstdint>
#include <memory>

namespace kadrel::bench {
namespace {

namespace protocol = com::VornDelvarine::protocol;
// The library's own builder of a name on the stack: the exchange needs the
// name, so this much of the library is part of the floor.
using com::VornDelvarine::client::PipeName;

// Opened as the library's printer object opens it.
com::VornDelvarine::UniquePrinterHandle openPrinter(const std::wstring& name) noexcept {
    return tools::openPrinter(name, {const_cast<LPWSTR>(L"RAW"), nullptr, PRINTER_ALL_ACCESS});
}

// The level-2 size query: it fails by design, with the size in `needed`.
DWORD info2Size(HANDLE printer) noexcept {
    DWORD needed = 0;
    ::GetPrinterW(printer, 2, nullptr, 0, &needed);
    return needed;
}

} // namespace

BOOL bareStatusQuery(const std::wstring& printerName) {
    const com::VornDelvarine::UniquePrinterHandle printer = openPrinter(printerName);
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

    auto request = protocol::statusRequest;
    std::array<std::uint8_t, protocol::statusReplySize> reply;
    DWORD bytesRead = 0;
    const PipeName pipe(protocol::statusPipePrefix, info->pPortName);
    if (!::CallNamedPipeW(pipe.c_str(), request.data(), static_cast<DWORD>(request.size()),
                          reply.data(), static_cast<DWORD>(reply.size()), &bytesRead,
                          protocol::statusInstanceWaitMs)) {
        return FALSE;
    }
    if (bytesRead != reply.size()) {
        ::SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return TRUE;
}

BOOL bareUpload(const std::wstring& portName, const wchar_t* filePath,
                const wchar_t* uploadParameter) {
    std::array<char, protocol::uploadReplyCapacity> reply;
    const PipeName pipe(protocol::uploadPipePrefix, portName);
    protocol::UploadRequest request{reinterpret_cast<std::uintptr_t>(filePath),
                                    reinterpret_cast<std::uintptr_t>(uploadParameter)};

    const auto semaphoreName = protocol::uploadSemaphoreNameBlock(portName);
    {
        const com::VornDelvarine::UniqueHandle semaphore(
            ::CreateSemaphoreW(nullptr, 0, 1, semaphoreName.data()));
        ::WaitForSingleObject(semaphore.get(), INFINITE);
    }

    DWORD bytesRead = 0;
    if (!::CallNamedPipeW(pipe.c_str(), &request, sizeof(request), reply.data(),
                          static_cast<DWORD>(reply.size()), &bytesRead, NMPWAIT_USE_DEFAULT_WAIT)) {
        return FALSE;
    }
    if (bytesRead == 0) {
        ::SetLastError(ERROR_NOT_READY);
        return FALSE;
    }
    return TRUE;
}

DWORD printerInfo2Size(const std::wstring& printerName) {
    const com::VornDelvarine::UniquePrinterHandle printer = openPrinter(printerName);
    return printer ? info2Size(printer.get()) : 0;
}

} // namespace kadrel::bench
