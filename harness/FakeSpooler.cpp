/*
 * Plays the print spooler from lists and settings held in the fake: printers, ports, drivers,
 * sizes and error codes. The usual path of a recorded call is to find the living fake, log the
 * arguments, check the handle against the bit masks, look for a scripted failure, and then answer
 * from `uniform` when it is set, else from the lists and settings. Handles come from OpenPrinterW
 * and AddPrinterW and go back through ClosePrinter. What the add and delete calls change in the
 * lists, later calls see. The instant functions skip the log and the script but keep the masks.
 */
#include "harness/FakeSpooler.h"

#include "harness/UnexpectedCall.h"
#include "tools/common/SameName.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cwchar>
#include <tuple>

namespace kadrel::test {
namespace {

// Both must hold: a real buffer with size 0 counts as an attempt to fill it, and is answered with
// the sizes and codes of a fill.
bool isSizeQuery(const void* buffer, DWORD size) noexcept {
    return buffer == nullptr && size == 0;
}

// Handles are small numbers with a recognisable base; the index names the bit
// of the open-handle mask.
constexpr std::uintptr_t handleBase = 0x7000;
// One bit for each handle in a 64-bit mask, so it cannot grow without wider masks.
constexpr int handleCount = 64;

// The bit of `printer` in the handle masks; 0 for a value that is no handle
// of the fake.
std::uint64_t bitOf(HANDLE printer) noexcept {
    // The subtraction is unsigned, so a value below the base wraps to a huge index and one
    // comparison covers both ends: 0x7003 gives index 3 and bit 8, 0x6FFF gives 0.
    const std::uintptr_t index = numberOf(printer) - handleBase;
    return index < handleCount ? std::uint64_t{1} << index : 0;
}

// A list as the spooler writes it: `count` records of `Info`, then the texts
// they point to. `texts(i)` gives the texts of record i (an array of
// pointers, null for none), and `fill(record, placed)` points the record at
// its texts as placed in the answer.
template <class Info, class Texts, class Fill>
BOOL answerList(std::size_t count, Texts texts, Fill fill, BYTE* buffer, DWORD size, DWORD* needed,
                DWORD* returned) noexcept {
    // The call inside decltype is not evaluated, so this holds for an empty list as well.
    constexpr std::size_t perRecord = std::tuple_size_v<decltype(texts(0))>;
    std::size_t bytes = count * sizeof(Info);
    // Adds the room for each text with its NUL. Two PORT_INFO_1W records on 64-bit Windows with
    // the names "LPT1:" and "COM1:" need 2 * 8 bytes of records and 2 * 12 of text, 40 in all.
    for (std::size_t i = 0; i < count; ++i) {
        for (const wchar_t* text : texts(i)) {
            bytes += text != nullptr ? (std::wcslen(text) + 1) * sizeof(wchar_t) : 0;
        }
    }
    *needed = static_cast<DWORD>(bytes);
    *returned = 0;
    // An empty list succeeds even without a buffer, as there is nothing to write; the caller gets
    // 0 for both counts.
    if (count == 0) {
        return TRUE;
    }
    // `needed` is set by now, so the caller can allocate that much and call again. Nothing has
    // been written to the buffer.
    if (buffer == nullptr || size < bytes) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* info = reinterpret_cast<Info*>(buffer);
    // The first text goes right behind the last record, and `at` then runs on through the texts of
    // every record in turn. It must use up just what was counted above, so a change to one of the
    // two loops needs the same change in the other.
    auto* at = reinterpret_cast<wchar_t*>(buffer + count * sizeof(Info));
    for (std::size_t i = 0; i < count; ++i) {
        std::array<wchar_t*, perRecord> placed{};
        const auto source = texts(i);
        for (std::size_t t = 0; t < perRecord; ++t) {
            // A null text takes no room and stays a null pointer in `placed`.
            if (source[t] != nullptr) {
                placed[t] = at;
                at = std::copy(source[t], source[t] + std::wcslen(source[t]), at);
                *at++ = L'\0';
            }
        }
        // Clears the fields that `fill` leaves alone, so that old bytes of the caller's buffer do
        // not show up in the record.
        info[i] = Info{};
        fill(info[i], placed);
    }
    *returned = static_cast<DWORD>(count);
    return TRUE;
}

// A list of records of one name each (PORT_INFO_1W, DRIVER_INFO_1W), which
// the fake gives at level 1 only.
template <class Info>
BOOL answerNames(const char* function, const char* kind, const std::vector<std::wstring>& names,
                 DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) noexcept {
    if (level != 1) {
        reportUnexpectedCall("%s at level %lu: the spooler fake lists %s at level 1 only", function,
                             level, kind);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    return answerList<Info>(
        names.size(),
        [&](std::size_t i) { return std::array<const wchar_t*, 1>{names[i].c_str()}; },
        [](Info& info, const std::array<wchar_t*, 1>& texts) { info.pName = texts[0]; }, buffer,
        size, needed, returned);
}

// Whether `names` holds `name`, as the spooler compares its names.
bool listed(const std::vector<std::wstring>& names, const wchar_t* name) noexcept {
    return std::any_of(names.begin(), names.end(), [&](const std::wstring& each) {
        return kadrel::tools::sameIgnoringCase(each, name);
    });
}

} // namespace

FakeSpooler::FakeSpooler(Mode mode) noexcept : mode_(mode) {
    com::VornDelvarine::SpoolerCalls& calls = override_.calls();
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
    // The functions of the tools' table are set outside instant mode only.
    if (mode_ == Mode::instant) {
        return;
    }
    tools::ToolSpoolerCalls& tools = toolsOverride_.calls();
    tools.enumPrinters = &enumPrinters;
    tools.enumPrinterDrivers = &enumPrinterDrivers;
    tools.addPrinterDriver = &addPrinterDriver;
    tools.enumPorts = &enumPorts;
    tools.xcvData = &xcvData;
    tools.addPrinter = &addPrinter;
}

FakeSpooler::~FakeSpooler() {
    for (int index = 0; index < handleCount; ++index) {
        // The shift binds tighter than the `&`. Each handle left open gets a report of its own;
        // the handle of a uniform script is kept in a flag, not in this mask.
        if ((openMask_ & std::uint64_t{1} << index) != 0) {
            reportUnexpectedCall(
                "the spooler fake ends with printer handle %p never closed",
                reinterpret_cast<HANDLE>(handleBase + static_cast<std::uintptr_t>(index)));
        }
    }
}

void FakeSpooler::fail(const char* function, DWORD error) noexcept {
    // Takes the first slot that is free or already names this function, so a second call for the
    // same function replaces its error. The name is kept as a pointer and must outlive the fake's
    // use of it, as a literal does.
    for (Failure& failure : failures_) {
        if (failure.function == nullptr || std::strcmp(failure.function, function) == 0) {
            failure = {function, error};
            return;
        }
    }
}

std::size_t FakeSpooler::countOf(const char* function) const noexcept {
    // log_ is filled from the front and only its first calls_ entries stand for calls.
    return static_cast<std::size_t>(
        std::count_if(log_.begin(), log_.begin() + calls_, [&](const SpoolerCall& call) {
            return std::strcmp(call.function, function) == 0;
        }));
}

const SpoolerCall& FakeSpooler::last(const char* function) const noexcept {
    // Static, so that the reference returned for a function not found in the log stays valid after
    // the return. The search below runs from the newest entry back.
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
    // Once log_ is full, further calls are still played but no longer noted, so countOf stops
    // growing and last() keeps giving an older call.
    if (mode_ == Mode::recording && calls_ < log_.size()) {
        log_[calls_++] = {function, printer, arguments};
    }
}

bool FakeSpooler::holdsOpen(const char* function, HANDLE printer) noexcept {
    const std::uint64_t bit = bitOf(printer);
    // Under a uniform script one handle value and one flag stand in for the masks. Otherwise a
    // foreign value has bit 0 from bitOf and so matches nothing.
    const bool open =
        uniform ? printer == uniformPrinter && uniformPrinterOpen_ : (openMask_ & bit) != 0;
    if (open) {
        return true;
    }
    // A close leaves the bit in givenMask_, which is how a second close is told from a value that
    // was not given out.
    const bool closed = uniform ? printer == uniformPrinter : (givenMask_ & bit) != 0;
    reportUnexpectedCall("%s(%p): %s", function, printer,
                         closed ? "a printer handle closed already"
                                : "not a printer handle the spooler fake gave out");
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

bool FakeSpooler::succeedsAsScripted(const char* function) const noexcept {
    // The last error is left alone here, since answerUniformly sets it if the script says so.
    if (uniform) {
        return true;
    }
    // A scripted failure is not used up: the function fails with the same error each time until
    // fail() replaces it. A call that passes gets a last error of 0, so a value left by an earlier
    // call does not look like its own.
    for (const Failure& failure : failures_) {
        if (failure.function != nullptr && std::strcmp(failure.function, function) == 0) {
            ::SetLastError(failure.error);
            return false;
        }
    }
    ::SetLastError(0);
    return true;
}

// The order decides what a test sees: the call is logged first, so one with a bad handle or a
// scripted failure is in the log too, and a bad handle is reported even when a failure is scripted
// for the function.
bool FakeSpooler::enter(const char* function, HANDLE printer, SpoolerArguments arguments) noexcept {
    if (!plays(function)) {
        return false;
    }
    log(function, printer, arguments);
    return holdsOpen(function, printer) && succeedsAsScripted(function);
}

// The same path for calls that take no printer handle, such as opening, listing and adding; the
// log has null for the handle.
bool FakeSpooler::enterWithoutPrinter(const char* function, SpoolerArguments arguments) noexcept {
    if (!plays(function)) {
        return false;
    }
    log(function, nullptr, arguments);
    return succeedsAsScripted(function);
}

// Common start of the static functions that take a handle. Null means the call has failed already
// with its last error set, so the caller just returns its own failure value.
FakeSpooler* FakeSpooler::entered(const char* function, HANDLE printer,
                                  SpoolerArguments arguments) noexcept {
    FakeSpooler* const fake = alive(function);
    return fake != nullptr && fake->enter(function, printer, arguments) ? fake : nullptr;
}

// The whole of a call whose one result is success or failure, with nothing for the fake to fill in
// or change. Its arguments are logged as numbers, and records among them are not read.
BOOL FakeSpooler::plainCall(const char* function, HANDLE printer,
                            SpoolerArguments arguments) noexcept {
    const FakeSpooler* const fake = entered(function, printer, arguments);
    if (fake == nullptr) {
        return FALSE;
    }
    return fake->uniform ? fake->answerUniformly(fake->uniform->result) : TRUE;
}

// Gives `value` back unchanged after writing the size and the last error that the uniform script
// holds, if it holds them. May be called only while `uniform` is set; `needed` may be null.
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

std::size_t FakeSpooler::listedIndexOf(HANDLE printer) const noexcept {
    const std::uintptr_t index = numberOf(printer) - handleBase;
    if (index >= handleCount) {
        return printers.size();
    }
    // The printer is found again by the name kept when the handle was given, because its place in
    // `printers` shifts when others are deleted. printers.size() stands for no such printer, so
    // callers must compare before they index.
    const std::wstring& name = handlePrinters_[index];
    return static_cast<std::size_t>(std::find(printers.begin(), printers.end(), name) -
                                    printers.begin());
}

BOOL FakeSpooler::answerInfo(BYTE* buffer, DWORD size, DWORD* needed, bool printerLevel2,
                             const wchar_t* port) const noexcept {
    // A scripted error of another kind ends the size query before `needed` is written, so the
    // caller has no size to go on with.
    if (isSizeQuery(buffer, size) && sizeQueryError != ERROR_INSUFFICIENT_BUFFER) {
        ::SetLastError(sizeQueryError);
        return FALSE;
    }
    *needed = isSizeQuery(buffer, size) ? infoSize : infoSizeAtFill;
    // The size query and the fill can be given different sizes, which plays a record that grows in
    // between: with infoSize 100 and infoSizeAtFill 120, a caller that comes back with 100 bytes
    // fails again and is now told 120. A size query ends here too, as its size is 0.
    if (size < *needed) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Poison everywhere, then the text near the end, where the spooler puts
    // the data that the record points to.
    std::memset(buffer, 0xAB, infoSizeAtFill);
    // Rounded down to an even offset, so that the wide text is aligned: with 201 bytes and a text
    // of 20, 181 becomes 180 and the text ends at 200. infoSizeAtFill must be at least the size of
    // the text, or the subtraction wraps.
    const DWORD textOffset = (infoSizeAtFill - sizeof infoText) & ~DWORD{1};
    std::memcpy(buffer + textOffset, infoText, sizeof infoText);
    // Of the record, only the port name is made valid; the other fields keep the 0xAB bytes, so
    // code that reads one of them gets a value that stands out. The first choice that applies
    // wins: no name at all, the listed printer's port, portName, and last the text inside the
    // buffer. The middle two point into memory outside the buffer.
    if (printerLevel2) {
        reinterpret_cast<PRINTER_INFO_2W*>(buffer)->pPortName =
            withoutPortName       ? nullptr
            : port != nullptr     ? const_cast<LPWSTR>(port)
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
    // There is one handle to give, so any bit in the mask means that it is out.
    if (fake->openMask_ != 0) {
        reportUnexpectedCall("OpenPrinterW while the instant spooler fake's one printer handle is "
                             "open");
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return FALSE;
    }
    // Setting bit 0 in both masks lets holdsOpen and the destructor treat this handle like those
    // of giveHandle.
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
    // Checked before `needed` is written, so a call at another level leaves the caller's size as
    // it was.
    if (level != 2) {
        reportUnexpectedCall("GetPrinterW at level %lu: the instant spooler fake has a level-2 "
                             "record only",
                             level);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    *needed = sizeof(PRINTER_INFO_2W);
    // Size query and fill share this one answer, as the instant record has a single fixed size.
    if (buffer == nullptr || size < sizeof(PRINTER_INFO_2W)) {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // All fields but the port name are zero. The name is passed as the fake's own pointer and
    // takes no room in the buffer, which is why the record's size alone is enough.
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
    // Comes first because the code below measures the name and looks at its first character.
    if (name == nullptr) {
        reportUnexpectedCall("OpenPrinterW of no name: the spooler fake plays printers, not the "
                             "print server");
        ::SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (fake->mode_ == Mode::recording) {
        // The log keeps just the address of the name, so the text is copied here, before the call
        // can be refused. A text too long for its array is cut to leave one place for the NUL; the
        // datatype below is treated the same way.
        const std::size_t length = std::min(std::wcslen(name), fake->openedName_.size() - 1);
        *std::copy_n(name, length, fake->openedName_.begin()) = L'\0';
        const wchar_t* const datatype =
            defaults != nullptr && defaults->pDatatype != nullptr ? defaults->pDatatype : L"";
        const std::size_t typeLength =
            std::min(std::wcslen(datatype), fake->openedDatatype_.size() - 1);
        *std::copy_n(datatype, typeLength, fake->openedDatatype_.begin()) = L'\0';
        // Opening without defaults is noted as access 0, with an empty datatype.
        fake->openedAccess_ = defaults != nullptr ? defaults->DesiredAccess : 0;
    }
    // A name of the print server's objects starts with the server's, which
    // is none for the local one.
    if (name[0] == L',') {
        return fake->openMonitor(name, printer, defaults);
    }
    if (!fake->enterWithoutPrinter("OpenPrinterW",
                                   {numberOf(name), numberOf(printer), numberOf(defaults)})) {
        return FALSE;
    }
    // A uniform success hands out the same value each time; the flag takes the place of the masks,
    // so holdsOpen knows the handle.
    if (fake->uniform) {
        const BOOL opened = fake->answerUniformly(fake->uniform->result);
        if (opened) {
            *printer = uniformPrinter;
            fake->uniformPrinterOpen_ = true;
        }
        return opened;
    }
    // One refused right among those asked for is enough. This comes before the name is looked up,
    // so a refused right on an unknown printer gives ERROR_ACCESS_DENIED.
    if (defaults != nullptr && (defaults->DesiredAccess & fake->refusedAccess) != 0) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const std::vector<std::wstring>& known = fake->printers;
    if (fake->knowsListedPrintersOnly &&
        std::find(known.begin(), known.end(), name) == known.end()) {
        ::SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Taken after all the checks, so that a refused open uses up no handle and is not counted in
    // opened_.
    const HANDLE given = fake->giveHandle();
    if (given == nullptr) {
        return FALSE;
    }
    // Ties the handle to its printer, so that listedIndexOf can find the port to give and the
    // entry to delete.
    if (fake->knowsListedPrintersOnly) {
        fake->handlePrinters_[numberOf(given) - handleBase] = name;
    }
    *printer = given;
    return TRUE;
}

HANDLE FakeSpooler::giveHandle() noexcept {
    // The lowest number free, as a closed handle's value may come again.
    int index = 0;
    while (index < handleCount && (openMask_ & std::uint64_t{1} << index) != 0) {
        ++index;
    }
    // All 64 handles are open at once.
    if (index == handleCount) {
        ::SetLastError(ERROR_NO_SYSTEM_RESOURCES);
        return nullptr;
    }
    ++opened_;
    openMask_ |= std::uint64_t{1} << index;
    givenMask_ |= std::uint64_t{1} << index;
    lastOpened_ = reinterpret_cast<HANDLE>(handleBase + static_cast<std::uintptr_t>(index));
    return lastOpened_;
}

BOOL FakeSpooler::openMonitor(LPWSTR name, LPHANDLE monitor,
                              LPPRINTER_DEFAULTSW defaults) noexcept {
    if (std::wcscmp(name, L",XcvMonitor Local Port") != 0) {
        reportUnexpectedCall("OpenPrinterW(\"%ls\"): of the print server's objects, the spooler "
                             "fake plays the Local Port monitor only",
                             name);
        ::SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    // Logged and scripted under localPortMonitor instead of "OpenPrinterW", so that countOf and
    // fail() keep monitor opens apart from printer opens.
    if (!enterWithoutPrinter(localPortMonitor,
                             {numberOf(name), numberOf(monitor), numberOf(defaults)})) {
        return FALSE;
    }
    if (uniform) {
        const BOOL opened = answerUniformly(uniform->result);
        if (opened) {
            *monitor = uniformPrinter;
            uniformPrinterOpen_ = true;
        }
        return opened;
    }
    const HANDLE given = giveHandle();
    if (given == nullptr) {
        return FALSE;
    }
    // Marks the handle as one that XcvDataW takes; a printer's handle without this bit is reported
    // there.
    monitorMask_ |= bitOf(given);
    // An open without this right succeeds all the same. The lack shows later, when xcvData answers
    // with the status ERROR_ACCESS_DENIED.
    if (defaults != nullptr && (defaults->DesiredAccess & SERVER_ACCESS_ADMINISTER) != 0) {
        administerMask_ |= bitOf(given);
    }
    *monitor = given;
    return TRUE;
}

BOOL WINAPI FakeSpooler::closePrinter(HANDLE printer) {
    FakeSpooler* const fake = alive("ClosePrinter");
    // Goes through plays, log and holdsOpen itself instead of enter, because enter would stop at a
    // scripted failure before the handle is taken back.
    if (fake == nullptr || !fake->plays("ClosePrinter")) {
        return FALSE;
    }
    fake->log("ClosePrinter", printer, {});
    if (!fake->holdsOpen("ClosePrinter", printer)) {
        // Counts closes of handles that are not open, apart from the report that holdsOpen has
        // made.
        ++fake->strayCloses_;
        return FALSE;
    }
    if (fake->uniform) {
        const BOOL closed = fake->answerUniformly(fake->uniform->result);
        // Under a uniform script a close that fails leaves the handle open, so it can be closed
        // again.
        fake->uniformPrinterOpen_ = !closed;
        return closed;
    }
    // A close takes the handle whatever else is scripted: no failure of
    // ClosePrinter leaves a handle open.
    fake->openMask_ &= ~bitOf(printer);
    // These marks must go with the handle: giveHandle hands out the lowest free number again, and
    // a printer opened next would otherwise pass for a monitor with the right to administer.
    fake->monitorMask_ &= ~bitOf(printer);
    fake->administerMask_ &= ~bitOf(printer);
    ++fake->closed_;
    ::SetLastError(0);
    return TRUE;
}

// The result is a job number, and 0 is the failure value.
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

// Can play a short write: with writtenCount 40, a call for 100 bytes succeeds and reports 40
// written, while a call for 30 reports all 30.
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
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->result, needed);
    }
    // A listed printer gets the port at its own index. printerPorts may be shorter than
    // `printers`; a printer past its end passes null, and answerInfo falls back to its other
    // choices.
    const std::size_t listed = fake->listedIndexOf(printer);
    const wchar_t* const port = fake->knowsListedPrintersOnly && listed < fake->printerPorts.size()
                                    ? fake->printerPorts[listed].c_str()
                                    : nullptr;
    return fake->answerInfo(buffer, size, needed, level == 2, port);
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
    // The job record has the same sizes, poison and text as the printer record, but no pointer in
    // it is set.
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
        // This function returns its error code as the result, so the last error set by the failed
        // entry is passed on as that.
        return ::GetLastError();
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->status, needed);
    }
    // As with the records, the query and the fill have sizes of their own: a valueSizeAtFill above
    // valueSize plays a value that grew in between, and the fill then gives ERROR_MORE_DATA with
    // the new size.
    if (isSizeQuery(data, size)) {
        *needed = fake->valueSize;
        return fake->valueQueryStatus;
    }
    *needed = fake->valueSizeAtFill;
    if (size < fake->valueSizeAtFill) {
        return ERROR_MORE_DATA;
    }
    // valueBytes must hold at least valueSizeAtFill bytes. The type is written on this path alone,
    // and only if the caller asks for it.
    std::memcpy(data, fake->valueBytes.data(), fake->valueSizeAtFill);
    if (type != nullptr) {
        *type = fake->valueType;
    }
    return ERROR_SUCCESS;
}

BOOL WINAPI FakeSpooler::deletePrinter(HANDLE printer) {
    FakeSpooler* const fake = entered("DeletePrinter", printer);
    if (fake == nullptr) {
        return FALSE;
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->result);
    }
    const std::size_t listed = fake->listedIndexOf(printer);
    // The name and its port leave both lists at the same index, so that the ports behind them stay
    // with their printers. The handle itself stays open and still has to be closed. Without
    // knowsListedPrintersOnly the lists are not touched.
    if (fake->knowsListedPrintersOnly && listed < fake->printers.size()) {
        fake->printers.erase(fake->printers.begin() + static_cast<std::ptrdiff_t>(listed));
        if (listed < fake->printerPorts.size()) {
            fake->printerPorts.erase(fake->printerPorts.begin() +
                                     static_cast<std::ptrdiff_t>(listed));
        }
    }
    return TRUE;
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
    if (level != 2 && level != 4) {
        reportUnexpectedCall("EnumPrintersW at level %lu: the spooler fake lists at levels 2 and 4 "
                             "only",
                             level);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // A failure that comes after the level check, separate from those scripted with fail().
    if (fake.listError != 0) {
        ::SetLastError(fake.listError);
        return FALSE;
    }
    // A list that changes while it is read answers one read, up to its first
    // call that succeeds, and carries no ports.
    const bool changing = fake.changedListsRead_ < fake.listsWhileChanging.size();
    const std::vector<std::wstring>& listed =
        changing ? fake.listsWhileChanging[fake.changedListsRead_] : fake.printers;
    const std::vector<std::wstring> noPorts;
    // With no ports in a changing list, the level-2 records get a null port name.
    const std::vector<std::wstring>& ports = changing ? noPorts : fake.printerPorts;
    const BOOL answered =
        level == 4
            ? answerList<PRINTER_INFO_4W>(
                  listed.size(),
                  [&](std::size_t i) { return std::array<const wchar_t*, 1>{listed[i].c_str()}; },
                  [](PRINTER_INFO_4W& info, const std::array<wchar_t*, 1>& texts) {
                      info = {texts[0], nullptr, PRINTER_ATTRIBUTE_LOCAL};
                  },
                  buffer, size, needed, returned)
            : answerList<PRINTER_INFO_2W>(
                  listed.size(),
                  [&](std::size_t i) {
                      // The list of ports may be shorter than that of the printers; the rest get
                      // null, which answerList leaves as a null pointer.
                      return std::array<const wchar_t*, 2>{
                          listed[i].c_str(), i < ports.size() ? ports[i].c_str() : nullptr};
                  },
                  [](PRINTER_INFO_2W& info, const std::array<wchar_t*, 2>& texts) {
                      info.pPrinterName = texts[0];
                      info.pPortName = texts[1];
                      info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
                  },
                  buffer, size, needed, returned);
    // With two changing lists, a size query and its fill both see the first list, because the
    // query fails and does not move on. The next read sees the second list, and later ones see
    // `printers`. An empty changing list succeeds on the size query already, and so is used up by
    // it.
    if (answered && changing) {
        ++fake.changedListsRead_;
    }
    return answered;
}

BOOL WINAPI FakeSpooler::enumPorts(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size,
                                   LPDWORD needed, LPDWORD returned) {
    FakeSpooler* const fake = alive("EnumPortsW");
    if (fake == nullptr ||
        !fake->enterWithoutPrinter("EnumPortsW", {numberOf(server), level, numberOf(buffer), size,
                                                  numberOf(needed), numberOf(returned)})) {
        return FALSE;
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->result, needed);
    }
    // Reads the same list that AddPort and DeletePort change through xcvData, so a port added
    // there is listed here.
    return answerNames<PORT_INFO_1W>("EnumPortsW", "ports", fake->ports, level, buffer, size,
                                     needed, returned);
}

BOOL WINAPI FakeSpooler::enumPrinterDrivers(LPWSTR server, LPWSTR environment, DWORD level,
                                            LPBYTE buffer, DWORD size, LPDWORD needed,
                                            LPDWORD returned) {
    FakeSpooler* const fake = alive("EnumPrinterDriversW");
    if (fake == nullptr ||
        !fake->enterWithoutPrinter("EnumPrinterDriversW",
                                   {numberOf(server), numberOf(environment), level,
                                    numberOf(buffer), size, numberOf(needed)})) {
        return FALSE;
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->result, needed);
    }
    // The environment asked for is logged but does not narrow the list.
    return answerNames<DRIVER_INFO_1W>("EnumPrinterDriversW", "drivers", fake->drivers, level,
                                       buffer, size, needed, returned);
}

BOOL WINAPI FakeSpooler::addPrinterDriver(LPWSTR server, DWORD level, LPBYTE record) {
    FakeSpooler* const fake = alive("AddPrinterDriverW");
    if (fake == nullptr || !fake->enterWithoutPrinter(
                               "AddPrinterDriverW", {numberOf(server), level, numberOf(record)})) {
        return FALSE;
    }
    if (fake->uniform) {
        return fake->answerUniformly(fake->uniform->result);
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(record);
    // The level is tested first, as the record is a DRIVER_INFO_3W at level 3 only and its name
    // may not be read before that.
    if (level != 3 || driver == nullptr || driver->pName == nullptr) {
        reportUnexpectedCall("AddPrinterDriverW at level %lu: the spooler fake installs a driver "
                             "from a level-3 record with its name only",
                             level);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // A driver whose name differs in case only counts as installed already.
    if (listed(fake->drivers, driver->pName)) {
        ::SetLastError(ERROR_PRINTER_DRIVER_ALREADY_INSTALLED);
        return FALSE;
    }
    // Copies the name, as the record belongs to the caller. From here on addPrinter accepts this
    // driver.
    fake->drivers.emplace_back(driver->pName);
    return TRUE;
}

HANDLE WINAPI FakeSpooler::addPrinter(LPWSTR server, DWORD level, LPBYTE record) {
    FakeSpooler* const fake = alive("AddPrinterW");
    if (fake == nullptr ||
        !fake->enterWithoutPrinter("AddPrinterW", {numberOf(server), level, numberOf(record)})) {
        return nullptr;
    }
    if (fake->uniform) {
        const BOOL added = fake->answerUniformly(fake->uniform->result);
        // A failed add must not mark a handle closed that an earlier call opened, so the flag is
        // only ever raised here.
        fake->uniformPrinterOpen_ = fake->uniformPrinterOpen_ || added;
        return added ? uniformPrinter : nullptr;
    }
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(record);
    if (level != 2 || info == nullptr || info->pPrinterName == nullptr ||
        info->pPortName == nullptr || info->pDriverName == nullptr) {
        reportUnexpectedCall("AddPrinterW at level %lu: the spooler fake adds a printer from a "
                             "level-2 record with a name, a port and a driver only",
                             level);
        ::SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    // The order of these checks settles which error wins when more than one thing is wrong: the
    // printer's name first, then the driver, then the port.
    if (fake->knowsListedPrintersOnly && listed(fake->printers, info->pPrinterName)) {
        ::SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
        return nullptr;
    }
    if (!listed(fake->drivers, info->pDriverName)) {
        ::SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return nullptr;
    }
    if (!listed(fake->ports, info->pPortName)) {
        ::SetLastError(ERROR_UNKNOWN_PORT);
        return nullptr;
    }
    // Taken after the checks and before the lists change, so that running out of handles leaves
    // `added` and `printers` as they were. The caller has to close this handle with ClosePrinter.
    const HANDLE printer = fake->giveHandle();
    if (printer == nullptr) {
        return nullptr;
    }
    fake->added.push_back({info->pPrinterName, info->pPortName, info->pDriverName});
    if (fake->knowsListedPrintersOnly) {
        // Brings the ports to the length of `printers` first, so that the new name and port get
        // the same index: with 3 printers and 1 port, two empty ports are filled in and the new
        // pair lands at index 3.
        fake->printerPorts.resize(fake->printers.size());
        fake->printers.emplace_back(info->pPrinterName);
        fake->printerPorts.emplace_back(info->pPortName);
        fake->handlePrinters_[numberOf(printer) - handleBase] = info->pPrinterName;
    }
    return printer;
}

BOOL WINAPI FakeSpooler::xcvData(HANDLE monitor, PCWSTR command, PBYTE input, DWORD inputSize,
                                 PBYTE output, DWORD outputSize, PDWORD needed, PDWORD status) {
    FakeSpooler* const fake = entered("XcvDataW", monitor,
                                      {numberOf(command), numberOf(input), inputSize,
                                       numberOf(output), outputSize, numberOf(status)});
    if (fake == nullptr) {
        return FALSE;
    }
    // Ahead of all checks of the command and its input, so a uniform script answers any XcvDataW
    // call on its open handle.
    if (fake->uniform) {
        if (status != nullptr) {
            *status = fake->uniform->status;
        }
        return fake->answerUniformly(fake->uniform->result, needed);
    }
    const std::uint64_t bit = bitOf(monitor);
    const bool adds = command != nullptr && std::wcscmp(command, L"AddPort") == 0;
    const bool deletes = command != nullptr && std::wcscmp(command, L"DeletePort") == 0;
    // The port name with its NUL, and no NUL before it.
    const auto* port = reinterpret_cast<const wchar_t*>(input);
    const std::size_t units = inputSize / sizeof(wchar_t);
    // "LPT9:" with its NUL is 12 bytes, so 6 units with the first NUL at index 5, and passes; the
    // 10 bytes without the NUL hold none and fail. The tests for null and for zero units must stay
    // in front of the search.
    const bool onePort = port != nullptr && inputSize % sizeof(wchar_t) == 0 && units != 0 &&
                         std::wmemchr(port, L'\0', units) == port + units - 1;
    // The first rule that is broken gets the report, and each such branch runs on to
    // ERROR_INVALID_PARAMETER at the end. The later messages rely on the order, since they print a
    // command known by then not to be null.
    if ((fake->monitorMask_ & bit) == 0) {
        reportUnexpectedCall("XcvDataW(%p): a printer's handle, not one of the Local Port monitor",
                             monitor);
    } else if (!adds && !deletes) {
        reportUnexpectedCall("XcvDataW(\"%ls\"): the spooler fake's Local Port monitor plays "
                             "AddPort and DeletePort only",
                             command != nullptr ? command : L"(null)");
    } else if (!onePort) {
        reportUnexpectedCall("XcvDataW(\"%ls\") with %lu bytes of input: not one port name with "
                             "its NUL, its size counting the NUL",
                             command, inputSize);
    } else if (needed == nullptr || status == nullptr) {
        reportUnexpectedCall("XcvDataW(\"%ls\") without a place for the size needed or the "
                             "monitor's status",
                             command);
    } else {
        *needed = 0;
        // The monitor's own answer goes into `status`, while the call returns TRUE even when the
        // monitor refuses. A missing right comes before a scripted portStatus, and a scripted
        // status, success included, leaves the list of ports as it is.
        if ((fake->administerMask_ & bit) == 0) {
            *status = ERROR_ACCESS_DENIED;
        } else if (fake->portStatus) {
            *status = *fake->portStatus;
        } else {
            std::vector<std::wstring>& ports = fake->ports;
            // Names are matched without regard to case, so deleting "lpt9:" removes "LPT9:", and
            // adding it while "LPT9:" is there gives ERROR_ALREADY_EXISTS.
            const auto found = std::find_if(ports.begin(), ports.end(), [&](const std::wstring& p) {
                return kadrel::tools::sameIgnoringCase(p, port);
            });
            *status = adds ? (found != ports.end() ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS)
                           : (found == ports.end() ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS);
            if (*status == ERROR_SUCCESS && adds) {
                ports.emplace_back(port);
            } else if (*status == ERROR_SUCCESS) {
                // `found` is a real entry here, as a delete that found nothing has the status
                // ERROR_FILE_NOT_FOUND, and the list has not changed since the search.
                ports.erase(found);
            }
        }
        return TRUE;
    }
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

} // namespace kadrel::test
