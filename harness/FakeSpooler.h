#pragma once

#include "harness/CallTableOverride.h"
#include "harness/CurrentFake.h"

#include <windows.h>
#include <winspool.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrel::test {

// The arguments of a spooler call after the printer handle, as numbers
// (pointers by their address); unused slots are 0.
using SpoolerArguments = std::array<std::uintptr_t, 6>;

inline std::uintptr_t numberOf(const volatile void* pointer) noexcept {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

// One call that reached the fake spooler.
struct SpoolerCall {
    const char* function = nullptr;
    HANDLE printer = nullptr;
    SpoolerArguments arguments{};
};

// The one answer of every call of a uniform FakeSpooler: BOOL functions
// return `result`, StartDocPrinterW `jobId`, GetPrinterDataExW `status`; the
// size queries write `needed` when it is given; the thread's last-error
// value becomes `error` unless the spooler is to leave it. No record is
// written. A uniform spooler has one printer handle, FakeSpooler's
// `uniformPrinter`, open from the start as if the caller had opened it: an
// OpenPrinterW answered with success gives it again and a ClosePrinter
// answered with success closes it.
struct UniformSpoolerAnswer {
    BOOL result = TRUE;
    DWORD jobId = 42;
    DWORD status = ERROR_SUCCESS;
    DWORD error = 0;
    bool setsLastError = true;
    std::optional<DWORD> needed;
};

// The print spooler, played through the library's spooler call table and
// the tools' own while alive, as one spooler: a handle that a call of either
// table gave out is taken by the calls of both. Printer handles are numbers
// it hands out; each function answers as scripted; every call is logged
// without touching the heap, so that a test can balance heap blocks around
// it. It plays three parts:
//   - recording (the default): a whole spooler, with open handles, records
//     of the sizes below and failures per function, and a log of each call;
//   - uniform: every call logged and answered alike with one scripted
//     answer, so that a caller's handling of each answer is seen on its own;
//   - instant: only what a status query that succeeds asks, answered at
//     once and noted nowhere, the least a call can cost, for timing the
//     library's own code: OpenPrinterW and ClosePrinter of its one handle
//     succeed, and the level-2 record of GetPrinterW holds `portName` alone;
//     the tools' own table is left to the real spooler.
//
// Recording, it also plays what registering a printer asks of the spooler
// (tools/common/PrinterRegistration.h), as Windows answers it: the installed
// drivers, the ports, the Local Port monitor's commands that add and delete
// ports, and AddPrinterW, which takes only an installed driver and a port
// that it lists. Unlike the other calls, these change its lists, and so may
// allocate.
//
// In every part it reports (UnexpectedCall.h) each call it does not expect: a
// call with a printer handle that it never gave out or that was closed
// already (a second close among them), one it cannot answer as the spooler
// would (OpenPrinterW of no name, the print server's handle, or of a server
// object but the Local Port monitor; a printer list at a level other than 2
// or 4, a list of ports or drivers at a level other than 1; a driver
// installed from a record other than a named level-3 one, a printer added
// from one other than a level-2 one with a name, a port and a driver; an
// XcvDataW through a printer's handle, with a command other than AddPort
// and DeletePort, without its status, or whose input is not one port name
// with its NUL, its size in bytes counting the NUL; instant, any call but
// the three it plays, a second printer open at once, a record at a level
// other than 2), and any call after its end; and at its end, every printer
// handle still open.
class FakeSpooler : private CurrentFake<FakeSpooler> {
public:
    enum class Mode { recording, instant };

    explicit FakeSpooler(Mode mode = Mode::recording) noexcept;
    ~FakeSpooler();

    // The one answer of every call while set.
    std::optional<UniformSpoolerAnswer> uniform;
    static inline HANDLE const uniformPrinter = reinterpret_cast<HANDLE>(0x7A11);

    // From now on `function` ("StartPagePrinter", "SetJobW", ...) fails, with
    // `error` as the thread's last-error value.
    void fail(const char* function, DWORD error) noexcept;

    // StartDocPrinterW's job id.
    DWORD jobId = 81;
    // WritePrinter reports this many bytes written; all of them when ~0.
    DWORD writtenCount = ~DWORD{0};

    // GetPrinterW and GetJobW: the size the size query reports (or its error
    // when not ERROR_INSUFFICIENT_BUFFER) and the size the answer has when it
    // is filled. A level-2 printer record gets pPortName, a job record
    // pDocument, pointing at `infoText` near the end of the answer.
    DWORD infoSize = 400;
    DWORD infoSizeAtFill = 400;
    DWORD sizeQueryError = ERROR_INSUFFICIENT_BUFFER;
    static constexpr wchar_t infoText[] = L"KADREL1:";
    // A level-2 record without a port name: pPortName is null.
    bool withoutPortName = false;
    // When set, a level-2 record's pPortName points at this text instead,
    // which the test keeps alive across the call.
    const wchar_t* portName = nullptr;

    // OpenPrinterW fails with ERROR_ACCESS_DENIED when it is asked for any
    // of these rights, as for a caller the printer's security refuses them.
    ACCESS_MASK refusedAccess = 0;

    // EnumPrintersW at level 4, or at level 2 with nothing but the name: the
    // printers' names, or its failure with this error when it is not 0.
    std::vector<std::wstring> printers;
    DWORD listError = 0;
    // EnumPrintersW while another program adds and removes printers: each of
    // these lists, in turn, answers the calls of one read up to the first
    // that succeeds, before `printers` answers the reads after them.
    std::vector<std::vector<std::wstring>> listsWhileChanging;

    // EnumPrintersW at level 2: the port of each of `printers`, in order; a
    // printer past its end has none.
    std::vector<std::wstring> printerPorts;
    // When set, the spooler knows the printers of `printers` only, each on
    // its port of `printerPorts`: OpenPrinterW of any other printer fails
    // with ERROR_INVALID_PRINTER_NAME, as for one that is not there; the
    // level-2 record of one gives its port; AddPrinterW adds its printer to
    // them (and fails with ERROR_PRINTER_ALREADY_EXISTS for one there) and
    // DeletePrinter takes its printer off them. Unset, any printer opens.
    bool knowsListedPrintersOnly = false;

    // The spooler's ports, as EnumPortsW lists them at level 1. The Local
    // Port monitor's AddPort and DeletePort (XcvDataW through a handle that
    // OpenPrinterW gives for ",XcvMonitor Local Port") add to them and take
    // from them, their names compared without regard to case, as the
    // spooler compares them: an AddPort of a port there answers the status
    // ERROR_ALREADY_EXISTS, and a DeletePort of one that is not there
    // ERROR_FILE_NOT_FOUND, as Wine's monitor does. Through a handle opened
    // without SERVER_ACCESS_ADMINISTER both answer ERROR_ACCESS_DENIED, as
    // the monitor does on Windows.
    std::vector<std::wstring> ports;
    // When set, every AddPort and DeletePort answers this status and changes
    // nothing.
    std::optional<DWORD> portStatus;
    // The name that an OpenPrinterW of the Local Port monitor is logged and
    // scripted to fail under, apart from the opens of printers.
    static constexpr char localPortMonitor[] = "OpenPrinterW of the Local Port monitor";

    // The installed drivers, as EnumPrinterDriversW lists them at level 1;
    // AddPrinterDriverW adds its driver to them, or fails with
    // ERROR_PRINTER_DRIVER_ALREADY_INSTALLED for one there.
    std::vector<std::wstring> drivers;

    // What each AddPrinterW that succeeded asked for. It fails, as Windows
    // does, with ERROR_UNKNOWN_PRINTER_DRIVER for a driver that is not in
    // `drivers` and ERROR_UNKNOWN_PORT for a port that is not in `ports`.
    struct AddedPrinter {
        std::wstring name;
        std::wstring port;
        std::wstring driver;
    };
    std::vector<AddedPrinter> added;

    // GetPrinterDataExW: the status and size of the size query, the value's
    // length when it is filled, its type and its bytes.
    DWORD valueQueryStatus = ERROR_MORE_DATA;
    DWORD valueSize = 12;
    DWORD valueSizeAtFill = 12;
    DWORD valueType = REG_BINARY;
    static constexpr std::array<BYTE, 32> valueBytes{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                     12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                     23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

    std::size_t callCount() const noexcept { return calls_; }
    // Forgets the calls logged so far.
    void clearLog() noexcept { calls_ = 0; }
    const SpoolerCall& call(std::size_t index) const noexcept { return log_[index]; }
    std::size_t countOf(const char* function) const noexcept;
    // The latest call of `function`; a call without a function when none.
    const SpoolerCall& last(const char* function) const noexcept;

    int opened() const noexcept { return opened_; }
    int closed() const noexcept { return closed_; }
    // ClosePrinter calls with a handle that was not open.
    int strayCloses() const noexcept { return strayCloses_; }
    HANDLE lastOpened() const noexcept { return lastOpened_; }
    // The name of the latest OpenPrinterW call, copied as it was asked for.
    std::wstring_view lastOpenedName() const noexcept { return openedName_.data(); }
    // The access and the data type the latest OpenPrinterW call asked for,
    // as they were when it was made (0 and empty without defaults).
    ACCESS_MASK lastOpenedAccess() const noexcept { return openedAccess_; }
    std::wstring_view lastOpenedDatatype() const noexcept { return openedDatatype_.data(); }

private:
    struct Failure {
        const char* function = nullptr;
        DWORD error = 0;
    };

    friend CurrentFake<FakeSpooler>;
    static constexpr char kind[] = "spooler fake";

    // Logs a call with a printer handle; false, with the thread's last error
    // set, when the call is unexpected (and reported) or scripted to fail.
    bool enter(const char* function, HANDLE printer, SpoolerArguments arguments = {}) noexcept;
    // Likewise a call without a printer handle.
    bool enterWithoutPrinter(const char* function, SpoolerArguments arguments) noexcept;
    // Whether this part of the fake plays the function; reported when not.
    bool plays(const char* function) const noexcept;
    void log(const char* function, HANDLE printer, const SpoolerArguments& arguments) noexcept;
    // Whether `printer` is a handle the fake gave out and has not seen
    // closed; reported when not.
    bool holdsOpen(const char* function, HANDLE printer) noexcept;
    // False, with the thread's last error set, when `function` is scripted to fail.
    bool succeedsAsScripted(const char* function) const noexcept;
    // The fake alive, once it has entered a call with a printer handle; null
    // when the call is not to be answered further.
    static FakeSpooler* entered(const char* function, HANDLE printer,
                                SpoolerArguments arguments = {}) noexcept;
    // A new printer handle, counted as opened; null, with the thread's last
    // error set, when every handle is open.
    HANDLE giveHandle() noexcept;
    // OpenPrinterW of the print server's object `name`, once recorded.
    BOOL openMonitor(LPWSTR name, LPHANDLE monitor, LPPRINTER_DEFAULTSW defaults) noexcept;
    // A call that only succeeds or fails, once logged.
    static BOOL plainCall(const char* function, HANDLE printer,
                          SpoolerArguments arguments = {}) noexcept;
    // The uniform answer of a call, as `value` of its kind, once logged.
    template <class Value>
    Value answerUniformly(Value value, DWORD* needed = nullptr) const noexcept;
    // The size query or the fill of GetPrinterW and GetJobW, once logged.
    // `port`, when given, is the record's port name.
    BOOL answerInfo(BYTE* buffer, DWORD size, DWORD* needed, bool printerLevel2,
                    const wchar_t* port = nullptr) const noexcept;
    // Knowing the listed printers only, the index in `printers` of the
    // printer that `printer` was opened for; none past the end.
    std::size_t listedIndexOf(HANDLE printer) const noexcept;

    static BOOL WINAPI openInstantly(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
    static BOOL WINAPI closeInstantly(HANDLE printer);
    static BOOL WINAPI getPrinterInstantly(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size,
                                           LPDWORD needed);
    static BOOL WINAPI openPrinter(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
    static BOOL WINAPI closePrinter(HANDLE printer);
    static DWORD WINAPI startDocPrinter(HANDLE printer, DWORD level, LPBYTE docInfo);
    static BOOL WINAPI startPagePrinter(HANDLE printer);
    static BOOL WINAPI writePrinter(HANDLE printer, LPVOID bytes, DWORD count, LPDWORD written);
    static BOOL WINAPI endPagePrinter(HANDLE printer);
    static BOOL WINAPI endDocPrinter(HANDLE printer);
    static BOOL WINAPI getPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size,
                                  LPDWORD needed);
    static BOOL WINAPI setPrinter(HANDLE printer, DWORD level, LPBYTE record, DWORD command);
    static BOOL WINAPI getJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed);
    static BOOL WINAPI setJob(HANDLE printer, DWORD jobId, DWORD level, LPBYTE record,
                              DWORD command);
    static DWORD WINAPI getPrinterDataEx(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type,
                                         LPBYTE data, DWORD size, LPDWORD needed);
    static BOOL WINAPI deletePrinter(HANDLE printer);
    static BOOL WINAPI enumPrinters(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer,
                                    DWORD size, LPDWORD needed, LPDWORD returned);
    static BOOL WINAPI enumPorts(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size,
                                 LPDWORD needed, LPDWORD returned);
    static BOOL WINAPI enumPrinterDrivers(LPWSTR server, LPWSTR environment, DWORD level,
                                          LPBYTE buffer, DWORD size, LPDWORD needed,
                                          LPDWORD returned);
    static BOOL WINAPI addPrinterDriver(LPWSTR server, DWORD level, LPBYTE record);
    static HANDLE WINAPI addPrinter(LPWSTR server, DWORD level, LPBYTE record);
    static BOOL WINAPI xcvData(HANDLE monitor, PCWSTR command, PBYTE input, DWORD inputSize,
                               PBYTE output, DWORD outputSize, PDWORD needed, PDWORD status);

    SpoolerCallsOverride override_;
    ToolSpoolerCallsOverride toolsOverride_;
    const Mode mode_;
    std::array<SpoolerCall, 64> log_{};
    std::size_t calls_ = 0;
    std::array<Failure, 4> failures_{};
    // The handles open, and those ever given out, by their index.
    std::uint64_t openMask_ = 0;
    std::uint64_t givenMask_ = 0;
    // The open handles of the Local Port monitor, and those of them opened
    // with SERVER_ACCESS_ADMINISTER.
    std::uint64_t monitorMask_ = 0;
    std::uint64_t administerMask_ = 0;
    bool uniformPrinterOpen_ = true;
    int opened_ = 0;
    int closed_ = 0;
    int strayCloses_ = 0;
    HANDLE lastOpened_ = nullptr;
    std::array<wchar_t, 256> openedName_{};
    ACCESS_MASK openedAccess_ = 0;
    std::array<wchar_t, 32> openedDatatype_{};
    // Knowing the listed printers only, the printer each handle was opened
    // for, by the handle's index.
    std::array<std::wstring, 64> handlePrinters_{};
    std::size_t changedListsRead_ = 0;
};

} // namespace kadrel::test
