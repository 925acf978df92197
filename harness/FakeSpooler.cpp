#include "harness/FakeSpooler.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace com::VornDelvarine::test {
namespace {

bool isSizeQuery(const void* buffer, DWORD size) noexcept {
    return buffer == nullptr && size == 0;
}

// Handles are small numbers with a recognisable base; the index names the bit
// of the open-handle mask.
constexpr std::uintptr_t handleBase = 0x7000;

} // namespace

FakeSpooler::FakeSpooler(Mode mode) noexcept : recording_(mode == Mode::recording) {
    current_ = this;
    com::VornDelvarine::win32api::SpoolerCalls& calls = override_.calls();
    if (!recording_) {
        calls.openPrinter = &openInstantly;
        calls.closePrinter = &closeInstantly;
        calls.getPrinter = &getPrinterInstantly;
        return;
    }
    calls.openPrinter = &openPrinter;
    calls.closePrinter = &closePrinter;
    calls.startDocPrinter = &startDocPrinter;
    calls.startPagePrinter = &startPagePrinter;
    calls.writePrinter = &writePrinter;
    calls.endPagePrinter = &endPagePrinter;
    calls.endDocPrinter = &endDocPrinter;
    calls.getPrinter = &getPrinter;
    calls.setPrinter = &setPrinter;
    calls.getJob = &getJob;
    calls.setJob = &setJob;
    calls.getPrinterDataEx = &getPrinterDataEx;
    calls.deletePrinter = &deletePrinter;
    kadrel::tools::SpoolerApi& tools = toolsOverride_.calls();
    tools.openPrinter = &openPrinter;
    tools.closePrinter = &closePrinter;
    tools.getPrinter = &getPrinter;
    tools.enumPrinters = &enumPrinters;
}

FakeSpooler::~FakeSpooler() {
    current_ = nullptr;
}

FakeSpooler& FakeSpooler::self() noexcept {
    return *current_;
}

void FakeSpooler::fail(const char* function, DWORD error) noexcept {
    for (Failure& failure : failures_) {
        if (failure.function == nullptr || std::strcmp(failure.function, function) == 0) {
            failure = {function, error};
            return;
        }
    }
}

std::size_t FakeSpooler::countOf(const char* function) const noexcept {
    return static_cast<std::size_t>(
        std::count_if(log_.begin(), log_.begin() + calls_, [&](const SpoolerCall& call) {
            return std::strcmp(call.function, function) == 0;
        }));
}

const SpoolerCall& FakeSpooler::last(const char* function) const noexcept {
    static const SpoolerCall none{};
    for (std::size_t i = calls_; i-- > 0;) {
        if (std::strcmp(log_[i].function, function) == 0) {
            return log_[i];
        }
    }
    return none;
}

bool FakeSpooler::enter(const char* function, HANDLE printer, SpoolerArguments arguments) noexcept {
    if (recording_ && calls_ < log_.size()) {
        log_[calls_++] = {function, printer, arguments};
    }
    if (uniform) {
        return true;
    }
    for (const Failure& failure : failures_) {
        if (failure.function != nullptr && std::strcmp(failure.function, function) == 0) {
            ::SetLastError(failure.error);
            return false;
        }
    }
    ::SetLastError(0);
    return true;
}

BOOL FakeSpooler::plainCall(const char* function, HANDLE printer,
                            SpoolerArguments arguments) noexcept {
    if (!enter(function, printer, arguments)) {
        return FALSE;
    }
    return uniform ? answerUniformly(uniform->result) : TRUE;
}

template <class Value>
Value FakeSpooler::answerUniformly(Value value, DWORD* needed) const noexcept {
    if (needed != nullptr && uniform->needed) {
        *needed = *uniform->needed;
    }
    if (uniform->setsLastError) {
        ::SetLastError(uniform->error);
    }
    return value;
}

BOOL FakeSpooler::answerInfo(BYTE* buffer, DWORD size, DWORD* needed,
                             bool printerLevel2) const noexcept {
    if (isSizeQuery(buffer, size) && sizeQueryError != ERROR_INSUFFICIENT_BUFFER) {
        ::SetLastError(sizeQueryError);
        return FALSE;
    }
    *needed = isSizeQuery(buffer, size) ? infoSize : infoSizeAtFill;
    if (size < *needed) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Poison everywhere, then the text near the end, where the spooler puts
    // the data that the record points to.
    std::memset(buffer, 0xAB, infoSizeAtFill);
    const DWORD textOffset = (infoSizeAtFill - sizeof infoText) & ~DWORD{1};
    std::memcpy(buffer + textOffset, infoText, sizeof infoText);
    if (printerLevel2) {
        reinterpret_cast<PRINTER_INFO_2W*>(buffer)->pPortName =
            withoutPortName       ? nullptr
            : portName != nullptr ? const_cast<LPWSTR>(portName)
                                  : reinterpret_cast<LPWSTR>(buffer + textOffset);
    }
    return TRUE;
}

BOOL WINAPI FakeSpooler::openInstantly(LPWSTR, LPHANDLE printer, LPPRINTER_DEFAULTSW) {
    *printer = reinterpret_cast<HANDLE>(handleBase);
    return TRUE;
}

BOOL WINAPI FakeSpooler::closeInstantly(HANDLE) {
    return TRUE;
}

BOOL WINAPI FakeSpooler::getPrinterInstantly(HANDLE, DWORD, LPBYTE buffer, DWORD size,
                                             LPDWORD needed) {
    *needed = sizeof(PRINTER_INFO_2W);
    if (buffer == nullptr || size < sizeof(PRINTER_INFO_2W)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    PRINTER_INFO_2W info{};
    info.pPortName = const_cast<LPWSTR>(self().portName);
    std::memcpy(buffer, &info, sizeof(info));
    return TRUE;
}

BOOL WINAPI FakeSpooler::openPrinter(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
    FakeSpooler& fake = self();
    if (fake.recording_) {
        const std::size_t length = std::min(std::wcslen(name), fake.openedName_.size() - 1);
        *std::copy_n(name, length, fake.openedName_.begin()) = L'\0';
        const wchar_t* const datatype =
            defaults != nullptr && defaults->pDatatype != nullptr ? defaults->pDatatype : L"";
        const std::size_t typeLength =
            std::min(std::wcslen(datatype), fake.openedDatatype_.size() - 1);
        *std::copy_n(datatype, typeLength, fake.openedDatatype_.begin()) = L'\0';
        fake.openedAccess_ = defaults != nullptr ? defaults->DesiredAccess : 0;
    }
    if (!fake.enter("OpenPrinterW", nullptr,
                    {numberOf(name), numberOf(printer), numberOf(defaults)})) {
        return FALSE;
    }
    if (fake.uniform) {
        return fake.answerUniformly(fake.uniform->result);
    }
    if (defaults != nullptr && (defaults->DesiredAccess & fake.refusedAccess) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The lowest number free, as a closed handle's value may come again.
    int index = 0;
    while (index < 64 && (fake.openMask_ & std::uint64_t{1} << index) != 0) {
        ++index;
    }
    if (index == 64) {
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    ++fake.opened_;
    fake.openMask_ |= std::uint64_t{1} << index;
    fake.lastOpened_ = reinterpret_cast<HANDLE>(handleBase + static_cast<std::uintptr_t>(index));
    *printer = fake.lastOpened_;
    return TRUE;
}

BOOL WINAPI FakeSpooler::closePrinter(HANDLE printer) {
    FakeSpooler& fake = self();
    fake.enter("ClosePrinter", printer);
    if (fake.uniform) {
        return fake.answerUniformly(fake.uniform->result);
    }
    const std::uintptr_t index = numberOf(printer) - handleBase;
    const std::uint64_t bit = index < 64 ? std::uint64_t{1} << index : 0;
    if ((fake.openMask_ & bit) == 0) {
        ++fake.strayCloses_;
        return FALSE;
    }
    fake.openMask_ &= ~bit;
    ++fake.closed_;
    return TRUE;
}

DWORD WINAPI FakeSpooler::startDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) {
    FakeSpooler& fake = self();
    if (!fake.enter("StartDocPrinterW", printer, {level, numberOf(docInfo)})) {
        return 0;
    }
    return fake.uniform ? fake.answerUniformly(fake.uniform->jobId) : fake.jobId;
}

BOOL WINAPI FakeSpooler::startPagePrinter(HANDLE printer) {
    return self().plainCall("StartPagePrinter", printer);
}

BOOL WINAPI FakeSpooler::writePrinter(HANDLE printer, LPVOID bytes, DWORD count, LPDWORD written) {
    FakeSpooler& fake = self();
    if (!fake.enter("WritePrinter", printer, {numberOf(bytes), count, numberOf(written)})) {
        return FALSE;
    }
    if (fake.uniform) {
        return fake.answerUniformly(fake.uniform->result);
    }
    *written = std::min(count, fake.writtenCount);
    return TRUE;
}

BOOL WINAPI FakeSpooler::endPagePrinter(HANDLE printer) {
    return self().plainCall("EndPagePrinter", printer);
}

BOOL WINAPI FakeSpooler::endDocPrinter(HANDLE printer) {
    return self().plainCall("EndDocPrinter", printer);
}

BOOL WINAPI FakeSpooler::getPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size,
                                    LPDWORD needed) {
    FakeSpooler& fake = self();
    if (!fake.enter("GetPrinterW", printer, {level, numberOf(buffer), size, numberOf(needed)})) {
        return FALSE;
    }
    return fake.uniform ? fake.answerUniformly(fake.uniform->result, needed)
                        : fake.answerInfo(buffer, size, needed, level == 2);
}

BOOL WINAPI FakeSpooler::setPrinter(HANDLE printer, DWORD level, LPBYTE record, DWORD command) {
    return self().plainCall("SetPrinterW", printer, {level, numberOf(record), command});
}

BOOL WINAPI FakeSpooler::getJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
    FakeSpooler& fake = self();
    if (!fake.enter("GetJobW", printer, {jobId, level, numberOf(buffer), size, numberOf(needed)})) {
        return FALSE;
    }
    return fake.uniform ? fake.answerUniformly(fake.uniform->result, needed)
                        : fake.answerInfo(buffer, size, needed, false);
}

BOOL WINAPI FakeSpooler::setJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE record,
                                DWORD command) {
    return self().plainCall("SetJobW", printer, {jobId, level, numberOf(record), command});
}

DWORD WINAPI FakeSpooler::getPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type,
                                           LPBYTE data, DWORD size, LPDWORD needed) {
    FakeSpooler& fake = self();
    if (!fake.enter("GetPrinterDataExW", printer,
                    {numberOf(key), numberOf(value), numberOf(type), numberOf(data), size,
                     numberOf(needed)})) {
        return ::GetLastError();
    }
    if (fake.uniform) {
        return fake.answerUniformly(fake.uniform->status, needed);
    }
    if (isSizeQuery(data, size)) {
        *needed = fake.valueSize;
        return fake.valueQueryStatus;
    }
    *needed = fake.valueSizeAtFill;
    if (size < fake.valueSizeAtFill) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, fake.valueBytes.data(), fake.valueSizeAtFill);
    if (type != nullptr) {
        *type = fake.valueType;
    }
    return ERROR_SUCCESS;
}

BOOL WINAPI FakeSpooler::deletePrinter(HANDLE printer) {
    return self().plainCall("DeletePrinter", printer);
}

BOOL WINAPI FakeSpooler::enumPrinters(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer,
                                      DWORD size, LPDWORD needed, LPDWORD returned) {
    FakeSpooler& fake = self();
    if (!fake.enter("EnumPrintersW", nullptr,
                    {flags, numberOf(name), level, numberOf(buffer), size, numberOf(needed)})) {
        return FALSE;
    }
    if (fake.listError != 0 || (level != 4 && level != 2)) {
        ::SetLastError(fake.listError != 0 ? fake.listError : ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const bool changing = fake.changedListsRead_ < fake.listsWhileChanging.size();
    const std::vector<std::wstring>& listed =
        changing ? fake.listsWhileChanging[fake.changedListsRead_] : fake.printers;
    // The records, then the names they point to, as the spooler lays them out.
    const std::size_t recordSize = level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_4W);
    const std::size_t records = listed.size() * recordSize;
    std::size_t bytes = records;
    for (const std::wstring& printer : listed) {
        bytes += (printer.size() + 1) * sizeof(wchar_t);
    }
    *needed = static_cast<DWORD>(bytes);
    *returned = 0;
    if (!listed.empty() && (buffer == nullptr || size < bytes)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    BYTE* record = buffer;
    auto* text = reinterpret_cast<wchar_t*>(buffer + records);
    for (const std::wstring& printer : listed) {
        if (level == 2) {
            PRINTER_INFO_2W info{};
            info.pPrinterName = text;
            std::memcpy(record, &info, sizeof(info));
        } else {
            const PRINTER_INFO_4W info{text, nullptr, PRINTER_ATTRIBUTE_LOCAL};
            std::memcpy(record, &info, sizeof(info));
        }
        record += recordSize;
        text = std::copy(printer.begin(), printer.end(), text);
        *text++ = L'\0';
    }
    *returned = static_cast<DWORD>(listed.size());
    if (changing) {
        ++fake.changedListsRead_;
    }
    return TRUE;
}

} // namespace com::VornDelvarine::test
