#include "bench/BareSequences.h"

#include "base/KernelCalls.h"
#include "base/SpoolerCalls.h"
#include "core/CompilerAttributes.h"
#include "core/ObjectHeap.h"
#include "protocol/ServiceProtocol.h"
#include "tools/common/ObservedCall.h"

#include <winspool.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string_view>

namespace kadrel::bench {
namespace {

namespace vorn = com::VornDelvarine;
namespace protocol = com::VornDelvarine::protocol;
using protocol::CallOutcome;

using StatusReply = std::array<std::uint8_t, protocol::statusReplySize>;

// A block of the framework's object heap, freed with it: what IRefCounted2's
// operator new and delete do.
class ObjectBlock {
public:
    explicit ObjectBlock(std::size_t size) : block_(vorn::objectHeap().allocate(size)) {
        if (block_ == nullptr) {
            throw std::bad_alloc();
        }
    }
    ObjectBlock(const ObjectBlock&) = delete;
    ObjectBlock& operator=(const ObjectBlock&) = delete;
    ~ObjectBlock() { vorn::objectHeap().deallocate(block_); }

private:
    void* block_;
};

class OpenPrinter {
public:
    explicit OpenPrinter(HANDLE printer) noexcept : printer_(printer) {}
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    ~OpenPrinter() { vorn::spoolerCalls().closePrinter(printer_); }

    HANDLE get() const noexcept { return printer_; }

private:
    HANDLE printer_;
};

// A service name on the stack, as a careful C programmer builds it: the
// prefix copied at its length, known when compiled, then `length` characters
// of the text and a NUL. The caller has seen that they fit; where they do not
// the design takes a heap block, which the fakes' port never needs. Forced
// inline, as such a programmer writes it out in place: called, it would copy
// the prefix at a length known only when it runs.
using NameBlock = std::array<wchar_t, MAX_PATH>;
KADREL_FORCE_INLINE inline void buildName(NameBlock& name, std::wstring_view prefix,
                                          const wchar_t* text, std::size_t length) noexcept {
    std::memcpy(name.data(), prefix.data(), prefix.size() * sizeof(wchar_t));
    std::memcpy(name.data() + prefix.size(), text, length * sizeof(wchar_t));
    name[prefix.size() + length] = L'\0';
}

BOOL reported(CallOutcome outcome) noexcept {
    ::SetLastError(outcome.lastError);
    return outcome.result;
}

// The design's judgement and copy of a reply.
bool copyReply(const StatusReply& reply, DWORD bytesRead, PrinterStatusRecord& record) noexcept {
    if (bytesRead != reply.size() ||
        std::all_of(reply.begin(), reply.end(), [](std::uint8_t b) { return b == 0; })) {
        return false;
    }
    DWORD dataLength;
    std::memcpy(&dataLength, reply.data() + protocol::dataLengthOffset, sizeof(dataLength));
    if (dataLength > sizeof(record.data)) {
        return false;
    }
    protocol::copyStatusFields(reply.data(), record);
    std::memcpy(record.data, reply.data() + protocol::dataOffset, dataLength);
    return true;
}

CallOutcome bareStatusSteps(const ObjectBlockSizes& sizes, const wchar_t* printerName,
                            PrinterStatusRecord& record) {
    const vorn::SpoolerCalls& spooler = vorn::spoolerCalls();
    const vorn::KernelCalls& kernel = vorn::kernelCalls();

    const ObjectBlock printerObject(sizes.printerObject);
    PRINTER_DEFAULTSW defaults{const_cast<LPWSTR>(L"RAW"), nullptr, PRINTER_ALL_ACCESS};
    HANDLE opened = nullptr;
    if (!spooler.openPrinter(const_cast<LPWSTR>(printerName), &opened, &defaults)) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const OpenPrinter printer(opened);
    DWORD needed = 0;
    if (spooler.getPrinter(printer.get(), 2, nullptr, 0, &needed) ||
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const ObjectBlock bufferObject(sizes.bufferObject);
    const std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[needed]);
    if (!spooler.getPrinter(printer.get(), 2, block.get(), needed, &needed)) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const auto* const info = reinterpret_cast<const PRINTER_INFO_2W*>(block.get());
    if (info->pPortName == nullptr) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    const std::size_t portLength = std::wcslen(info->pPortName);
    if (protocol::statusPipePrefix.size() + portLength >= MAX_PATH) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    NameBlock pipeName;
    buildName(pipeName, protocol::statusPipePrefix, info->pPortName, portLength);

    auto request = protocol::statusRequest;
    StatusReply reply;
    DWORD bytesRead = 0;
    kernel.getTickCount(); // the start of the retry limit
    if (!kernel.callNamedPipe(pipeName.data(), request.data(), static_cast<DWORD>(request.size()),
                              reply.data(), static_cast<DWORD>(reply.size()), &bytesRead,
                              protocol::statusInstanceWaitMs)) {
        return {FALSE, ::GetLastError()};
    }
    if (!copyReply(reply, bytesRead, record)) {
        return {FALSE, ERROR_NOT_READY};
    }
    return {TRUE, ERROR_SUCCESS};
}

CallOutcome bareUploadSteps(const wchar_t* portName, const wchar_t* filePath,
                            const wchar_t* uploadParameter) {
    const vorn::KernelCalls& kernel = vorn::kernelCalls();
    // Measured once; the semaphore name takes at most its limit of it.
    const std::size_t portLength = std::wcslen(portName);
    if (protocol::uploadPipePrefix.size() + portLength >= MAX_PATH) {
        return {FALSE, ERROR_ACCESS_DENIED};
    }
    NameBlock pipeName;
    NameBlock semaphoreName;
    buildName(pipeName, protocol::uploadPipePrefix, portName, portLength);
    buildName(semaphoreName, protocol::uploadSemaphorePrefix, portName,
              std::min(portLength, protocol::semaphorePortLength));
    protocol::UploadRequest request{reinterpret_cast<std::uintptr_t>(filePath),
                                    reinterpret_cast<std::uintptr_t>(uploadParameter)};
    std::array<char, protocol::uploadReplyCapacity> reply;

    kernel.getTickCount(); // the start of both retry limits
    if (const HANDLE semaphore = kernel.createSemaphore(nullptr, 0, 1, semaphoreName.data())) {
        kernel.waitForSingleObject(semaphore, INFINITE);
        kernel.closeHandle(semaphore);
    }
    DWORD bytesRead = 0;
    if (!kernel.callNamedPipe(pipeName.data(), &request, sizeof(request), reply.data(),
                              static_cast<DWORD>(reply.size()), &bytesRead,
                              NMPWAIT_USE_DEFAULT_WAIT)) {
        return {FALSE, ::GetLastError()};
    }
    if (bytesRead == 0) {
        return {FALSE, ERROR_NOT_READY};
    }
    const bool finish = bytesRead <= sizeof(protocol::finishReply) &&
                        std::memcmp(reply.data(), protocol::finishReply, bytesRead) == 0;
    return {TRUE, finish ? DWORD{ERROR_SUCCESS} : protocol::otherAnswerLastError};
}

} // namespace

BOOL bareStatusQuery(const ObjectBlockSizes& sizes, const wchar_t* printerName,
                     PrinterStatusRecord& record) {
    return reported(bareStatusSteps(sizes, printerName, record));
}

BOOL bareUpload(const wchar_t* portName, const wchar_t* filePath, const wchar_t* uploadParameter) {
    return reported(bareUploadSteps(portName, filePath, uploadParameter));
}

} // namespace kadrel::bench
