#pragma once

#include "harness/CallTableOverride.h"

#include <windows.h>
#include <winspool.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace com::VornDelvarine::test {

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
// value becomes `error` unless the spooler is to leave it. No handle is
// opened or closed and no record written.
struct UniformSpoolerAnswer {
    BOOL result = TRUE;
    DWORD jobId = 42;
    DWORD status = ERROR_SUCCESS;
    DWORD error = 0;
    bool setsLastError = true;
    std::optional<DWORD> needed;
};

// The print spooler, played through the library's spooler call table and
// the tools' while alive. Printer handles are numbers it hands out; each
// function answers as scripted; every call is logged without touching the
// heap, so that a test can balance heap blocks around it. It plays three
// parts:
//   - recording (the default): a whole spooler, with open handles, records
//     of the sizes below and failures per function, and a log of each call;
//   - uniform: every call logged and answered alike with one scripted
//     answer, so that a caller's handling of each answer is seen on its own;
//   - instant: only what a status query that succeeds asks, answered at
//     once and noted nowhere, the least a call can cost, for timing the
//     library's own code: OpenPrinterW and ClosePrinter succeed, and the
//     level-2 record of GetPrinterW holds `portName` alone.
class FakeSpooler {
public:
    enum class Mode { recording, instant };

    explicit FakeSpooler(Mode mode = Mode::recording) noexcept;
    ~FakeSpooler();
    FakeSpooler(const FakeSpooler&) = delete;
    FakeSpooler& operator=(const FakeSpooler&) = delete;

    // The one answer of every call while set.
    std::optional<UniformSpoolerAnswer> uniform;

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

    static FakeSpooler& self() noexcept;
    // Logs the call; false, with the thread's last error set, when scripted to fail.
    bool enter(const char* function, HANDLE printer, SpoolerArguments arguments = {}) noexcept;
    // A call that only succeeds or fails, once logged.
    BOOL plainCall(const char* function, HANDLE printer, SpoolerArguments arguments = {}) noexcept;
    // The uniform answer of a call, as `value` of its kind, once logged.
    template <class Value>
    Value answerUniformly(Value value, DWORD* needed = nullptr) const noexcept;
    // The size query or the fill of GetPrinterW and GetJobW, once logged.
    BOOL answerInfo(BYTE* buffer, DWORD size, DWORD* needed, bool printerLevel2) const noexcept;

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

    static inline FakeSpooler* current_ = nullptr;

    SpoolerCallsOverride override_;
    ToolSpoolerOverride toolsOverride_;
    const bool recording_;
    std::array<SpoolerCall, 64> log_{};
    std::size_t calls_ = 0;
    std::array<Failure, 4> failures_{};
    std::uint64_t openMask_ = 0;
    int opened_ = 0;
    int closed_ = 0;
    int strayCloses_ = 0;
    HANDLE lastOpened_ = nullptr;
    std::array<wchar_t, 256> openedName_{};
    ACCESS_MASK openedAccess_ = 0;
    std::array<wchar_t, 32> openedDatatype_{};
    std::size_t changedListsRead_ = 0;
};

} // namespace com::VornDelvarine::test
