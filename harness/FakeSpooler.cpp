#include "harness/FakeSpooler.h"

#include "harness/UnexpectedCall.h"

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
constexpr int handleCount = 64;

// The bit of `printer` in the handle masks; 0 for a value that is no handle
// of the fake.
std::uint64_t bitOf(HANDLE printer) noexcept {
    const std::uintptr_t index = numberOf(printer) - handleBase;
    return index < handleCount ? std::uint64_t{1} << index : 0;
}

} // namespace

FakeSpooler::FakeSpooler(Mode mode) noexcept : mode_(mode) {
    com::VornDelvarine::win32api::SpoolerCalls& calls = override_.calls();
    // Instant, the functions a status query that succeeds does not call are
    // the recording ones, which refuse every call as one not played.
    calls.openPrinter = mode_ == Mode::instant ? &openInstantly : &openPrinter;
    calls.closePrinter = mode_ == Mode::instant ? &closeInstantly : &closePrinter;
    calls.getPrinter = mode_ == Mode::instant ? &getPrinterInstantly : &getPrinter;
    calls.startDocPrinter = &startDocPrinter;
    calls.startPagePrinter = &startPagePrinter;
    calls.writePrinter = &writePrinter;
    calls.endPagePrinter = &endPagePrinter;
    calls.endDocPrinter = &endDocPrinter;
    calls.setPrinter = &setPrinter;
    calls.getJob = &getJob;
    calls.setJob = &setJob;
    calls.getPrinterDataEx = &getPrinterDataEx;
    calls.deletePrinter = &deletePrinter;
    if (mode_ == Mode::instant) {
        return;
    }
    kadrel::tools::SpoolerApi& tools = toolsOverride_.calls();
    tools.openPrinter = &openPrinter;
    tools.closePrinter = &closePrinter;
    tools.getPrinter = &getPrinter;
    tools.enumPrinters = &enumPrinters;
}

FakeSpooler::~FakeSpooler() {
    for (int index = 0; index < handleCount; ++index) {
        if ((openMask_ & std::uint64_t{1} << index) != 0) {
            reportUnexpectedCall(
                "the spooler fake ends with printer handle %p never closed",
                reinterpret_cast<HANDLE>(handleBase + static_cast<std::uintptr_t>(index)));
        }
    }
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

bool FakeSpooler::plays(const char* function) const noexcept {
    if (mode_ != Mode::instant) {
        return true;
    }
    reportUnexpectedCall("%s: the instant spooler fake plays only OpenPrinterW, GetPrinterW and "
                         "ClosePrinter, as a status query that succeeds calls them",
                         function);
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

void FakeSpooler::log(const char* function, HANDLE printer,
                      const SpoolerArguments& arguments) noexcept {
    if (mode_ == Mode::recording && calls_ < log_.size()) {
        log_[calls_++] = {function, printer, arguments};
    }
}

bool FakeSpooler::holdsOpen(const char* function, HANDLE printer) noexcept {
    const std::uint64_t bit = bitOf(printer);
    const bool open =
        uniform ? printer == uniformPrinter && uniformPrinterOpen_ : (openMask_ & bit) != 0;
    if (open) {
        return true;
    }
    const bool closed = uniform ? printer == uniformPrinter : (givenMask_ & bit) != 0;
    reportUnexpectedCall("%s(%p): %s", function, printer,
                         closed ? "a printer handle closed already"
                                : "not a printer handle the spooler fake gave out");
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

bool FakeSpooler::succeedsAsScripted(const char* function) const noexcept {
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

bool FakeSpooler::enter(const char* function, HANDLE printer, SpoolerArguments arguments) noexcept {
    if (!plays(function)) {
        return false;
    }
    log(function, printer, arguments);
    return holdsOpen(function, printer) && succeedsAsScripted(function);
}

bool FakeSpooler::enterWithoutPrinter(const char* function, SpoolerArguments arguments) noexcept {
    if (!plays(function)) {
        return false;
    }
    log(function, nullptr, arguments);
    return succeedsAsScripted(function);
}

FakeSpooler* FakeSpooler::entered(const char* function, HANDLE printer,
                                  SpoolerArguments arguments) noexcept {
    FakeSpooler* const fake = alive(function);
    return fake != nullptr && fake->enter(function, printer, arguments) ? fake : nullptr;
}

BOOL FakeSpooler::plainCall(const char* function, HANDLE printer,
                            SpoolerArguments arguments) noexcept {
    const FakeSpooler* const fake = entered(function, printer, arguments);
    if (fake == nullptr) {
        return FALSE;
    }
    return fake->uniform ? fake->answerUniformly(fake->uniform->result) : TRUE;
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

// Instant, the one handle is index 0 of the masks.
BOOL WINAPI FakeSpooler::openInstantly(LPWSTR, LPHANDLE printer, LPPRINTER_DEFAULTSW) {
    FakeSpooler* const fake = alive("OpenPrinterW");
    if (fake == nullptr) {
        return FALSE;
    }
    if (fake->openMask_ != 0) {
        reportUnexpectedCall("OpenPrinterW while the instant spooler fake's one printer handle is "
                             "open");
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    fake->openMask_ = fake->givenMask_ = 1;
    *printer = reinterpret_cast<HANDLE>(handleBase);
    return TRUE;
}

BOOL WINAPI FakeSpooler::closeInstantly(HANDLE printer) {
    FakeSpooler* const fake = alive("ClosePrinter");
    if (fake == nullptr || !fake->holdsOpen("ClosePrinter", printer)) {
        return FALSE;
    }
    fake->openMask_ = 0;
    return TRUE;
}

BOOL WINAPI FakeSpooler::getPrinterInstantly(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size,
                                             LPDWORD needed) {
    FakeSpooler* const fake = alive("GetPrinterW");
    if (fake == nullptr || !fake->holdsOpen("GetPrinterW", printer)) {
        return FALSE;
    }
    if (level != 2) {
        reportUnexpectedCall("GetPrinterW at level %lu: the instant spooler fake has a level-2 "
                             "record only",
                             level);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    *needed = sizeof(PRINTER_INFO_2W);
    if (buffer == nullptr || size < sizeof(PRINTER_INFO_2W)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    PRINTER_INFO_2W info{};
    info.pPortName = const_cast<LPWSTR>(fake->portName);
    std::memcpy(buffer, &info, sizeof(info));
    return TRUE;
}

BOOL WINAPI FakeSpooler::openPrinter(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
    FakeSpooler* const fake = alive("OpenPrinterW");
    if (fake == nullptr) {
        return FALSE;
    }
    if (name == nullptr) {
        reportUnexpectedCall("OpenPrinterW of no name: the spooler fake plays printers, not the "
                             "print server");
        ::SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (fake->mode_ == Mode::recording) {
        const std::size_t length = std::min(std::wcslen(name), fake->openedName_.size() - 1);
        *std::copy_n(name, length, fake->openedName_.begin()) = L'\0';
        const wchar_t* const datatype =
            defaults != nullptr && defaults->pDatatype != nullptr ? defaults->pDatatype : L"";
        const std::size_t typeLength =
            std::min(std::wcslen(datatype), fake->openedDatatype_.size() - 1);
        *std::copy_n(datatype, typeLength, fake->openedDatatype_.begin()) = L'\0';
        fake->openedAccess_ = defaults != nullptr ? defaults->DesiredAccess : 0;
    }
    if (!fake->enterWithoutPrinter("OpenPrinterW",
                                   {numberOf(name), numberOf(printer), numberOf(defaults)})) {
        return FALSE;
    }
    if (fake->uniform) {
        const BOOL opened = fake->answerUniformly(fake->uniform->result);
        if (opened) {
            *printer = uniformPrinter;
            fake->uniformPrinterOpen_ = true;
        }
        return opened;
    }
    if (defaults != nullptr && (defaults->DesiredAccess & fake->refusedAccess) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The lowest number free, as a closed handle's value may come again.
    int index = 0;
    while (index < handleCount && (fake->openMask_ & std::uint64_t{1} << index) != 0) {
        ++index;
    }
    if (index == handleCount) {
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    ++fake->opened_;
    fake->openMask_ |= std::uint64_t{1} << index;
    fake->givenMask_ |= std::uint64_t{1} << index;
    fake->lastOpened_ = reinterpret_cast<HANDLE>(handleBase + static_cast<std::uintptr_t>(index));
    *printer = fake->lastOpened_;
    return TRUE;
}

BOOL WINAPI FakeSpooler::closePrinter(HANDLE printer) {
    FakeSpooler* const fake = alive("ClosePrinter");
    if (fake == nullptr || !fake->plays("ClosePrinter")) {
        return FALSE;
    }
    fake->log("ClosePrinter", printer, {});
    if (!fake->holdsOpen("ClosePrinter", printer)) {
        ++fake->strayCloses_;
        return FALSE;
    }
    if (fake->uniform) {
        const BOOL closed = fake->answerUniformly(fake->uniform->result);
        fake->uniformPrinterOpen_ = !closed;
        return closed;
    }
    // A close takes the handle whatever else is scripted: no failure of
    // ClosePrinter leaves a handle open.
    fake->openMask_ &= ~bitOf(printer);
    ++fake->closed_;
    ::SetLastError(0);
    return TRUE;
}

DWORD WINAPI FakeSpooler::startDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo) {
    FakeSpooler* const fake = entered("StartDocPrinterW", printer, {level, numberOf(docInfo)});
    if (fake == nullptr) {
        return 0;
    }
    return fake->uniform ? fake->answerUniformly(fake->uniform->jobId) : fake->jobId;
}

BOOL WINAPI FakeSpooler::startPagePrinter(HANDLE printer) {
    return plainCall("StartPagePrinter", printer);
}

BOOL WINAPI FakeSpooler::writePrinter(HANDLE printer, LPVOID bytes, DWORD count, LPDWORD written) {
    FakeSpooler* const fake =
        entered("WritePrinter", printer, {numberOf(bytes), count, numberOf(written)});
    if (fake == nullptr) {
        return FALSE;
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->result);
    }
    *written = std::min(count, fake->writtenCount);
    return TRUE;
}

BOOL WINAPI FakeSpooler::endPagePrinter(HANDLE printer) {
    return plainCall("EndPagePrinter", printer);
}

BOOL WINAPI FakeSpooler::endDocPrinter(HANDLE printer) {
    return plainCall("EndDocPrinter", printer);
}

BOOL WINAPI FakeSpooler::getPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size,
                                    LPDWORD needed) {
    FakeSpooler* const fake =
        entered("GetPrinterW", printer, {level, numberOf(buffer), size, numberOf(needed)});
    if (fake == nullptr) {
        return FALSE;
    }
    return fake->uniform ? fake->answerUniformly(fake->uniform->result, needed)
                         : fake->answerInfo(buffer, size, needed, level == 2);
}

BOOL WINAPI FakeSpooler::setPrinter(HANDLE printer, DWORD level, LPBYTE record, DWORD command) {
    return plainCall("SetPrinterW", printer, {level, numberOf(record), command});
}

BOOL WINAPI FakeSpooler::getJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size,
                                LPDWORD needed) {
    FakeSpooler* const fake =
        entered("GetJobW", printer, {jobId, level, numberOf(buffer), size, numberOf(needed)});
    if (fake == nullptr) {
        return FALSE;
    }
    return fake->uniform ? fake->answerUniformly(fake->uniform->result, needed)
                         : fake->answerInfo(buffer, size, needed, false);
}

BOOL WINAPI FakeSpooler::setJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE record,
                                DWORD command) {
    return plainCall("SetJobW", printer, {jobId, level, numberOf(record), command});
}

DWORD WINAPI FakeSpooler::getPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type,
                                           LPBYTE data, DWORD size, LPDWORD needed) {
    FakeSpooler* const fake = entered(
        "GetPrinterDataExW", printer,
        {numberOf(key), numberOf(value), numberOf(type), numberOf(data), size, numberOf(needed)});
    if (fake == nullptr) {
        return ::GetLastError();
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->status, needed);
    }
    if (isSizeQuery(data, size)) {
        *needed = fake->valueSize;
        return fake->valueQueryStatus;
    }
    *needed = fake->valueSizeAtFill;
    if (size < fake->valueSizeAtFill) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(data, fake->valueBytes.data(), fake->valueSizeAtFill);
    if (type != nullptr) {
        *type = fake->valueType;
    }
    return ERROR_SUCCESS;
}

BOOL WINAPI FakeSpooler::deletePrinter(HANDLE printer) {
    return plainCall("DeletePrinter", printer);
}

BOOL WINAPI FakeSpooler::enumPrinters(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer,
                                      DWORD size, LPDWORD needed, LPDWORD returned) {
    FakeSpooler* const found = alive("EnumPrintersW");
    if (found == nullptr ||
        !found->enterWithoutPrinter("EnumPrintersW", {flags, numberOf(name), level,
                                                      numberOf(buffer), size, numberOf(needed)})) {
        return FALSE;
    }
    FakeSpooler& fake = *found;
    if (level != 4) {
        reportUnexpectedCall("EnumPrintersW at level %lu: the spooler fake lists at level 4 only",
                             level);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (fake.listError != 0) {
        ::SetLastError(fake.listError);
        return FALSE;
    }
    // The records, then the names they point to, as the spooler lays them out.
    const std::size_t records = fake.printers.size() * sizeof(PRINTER_INFO_4W);
    std::size_t bytes = records;
    for (const std::wstring& printer : fake.printers) {
        bytes += (printer.size() + 1) * sizeof(wchar_t);
    }
    *needed = static_cast<DWORD>(bytes);
    *returned = 0;
    if (fake.printers.empty()) {
        return TRUE;
    }
    if (buffer == nullptr || size < bytes) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buffer);
    auto* text = reinterpret_cast<wchar_t*>(buffer + records);
    for (const std::wstring& printer : fake.printers) {
        *info++ = {text, nullptr, PRINTER_ATTRIBUTE_LOCAL};
        text = std::copy(printer.begin(), printer.end(), text);
        *text++ = L'\0';
    }
    *returned = static_cast<DWORD>(fake.printers.size());
    return TRUE;
}

} // namespace com::VornDelvarine::test
