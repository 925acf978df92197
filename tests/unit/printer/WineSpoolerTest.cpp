// The printer object against Wine's own print spooler, with printers that
// the test registers. The spooler call table is passed through to the real
// functions, only to count the handles opened and closed and to see the job
// deletions; a handle that did not come through the table, or was closed
// already, goes no further.

#include "base/UniqueResource.h"
#include "harness/CallTableOverride.h"
#include "harness/Poison.h"
#include "harness/UnexpectedCall.h"
#include "tests/unit/printer/PrinterTest.h"
#include "tools/common/PrinterRegistration.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;
using namespace com::VornDelvarine::win32api;

// The process id keeps two test runs at the same time from registering the same printer, and
// repeated calls in one process give the same name: process 1234 gets "kadrel unit printer 1234".
std::wstring uniqueName(const wchar_t* base) {
    return base + std::to_wstring(::GetCurrentProcessId());
}

// The real spooler behind the table, with the library's handles counted and
// its job deletions and written counts noted.
class SpoolerPassThrough {
public:
    SpoolerPassThrough() noexcept {
        opened = closed = jobDeletions = deletionsAtClose = 0;
        lastWritten = lastValueSize = ~DWORD{0};
        openHandles = {};
        SpoolerCalls& calls = override_.calls();
        calls.openPrinter = [](LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
            const BOOL ok = ::OpenPrinterW(name, printer, defaults);
            if (ok) {
                ++opened;
                noteOpen(*printer);
            }
            return ok;
        };
        calls.closePrinter = [](HANDLE printer) {
            if (!isOpen("ClosePrinter", printer)) {
                return FALSE;
            }
            ++closed;
            deletionsAtClose = jobDeletions;
            *std::find(openHandles.begin(), openHandles.end(), printer) = nullptr;
            return ::ClosePrinter(printer);
        };
        calls.writePrinter = [](HANDLE printer, LPVOID bytes, DWORD count, LPDWORD written) {
            if (!isOpen("WritePrinter", printer)) {
                return FALSE;
            }
            const BOOL ok = ::WritePrinter(printer, bytes, count, written);
            lastWritten = *written;
            return ok;
        };
        calls.setJob = [](HANDLE printer, DWORD jobId, DWORD level, LPBYTE record, DWORD command) {
            if (!isOpen("SetJobW", printer)) {
                return FALSE;
            }
            const BOOL ok = ::SetJobW(printer, jobId, level, record, command);
            if (level == 0 && record == nullptr && command == JOB_CONTROL_DELETE && ok) {
                ++jobDeletions;
            }
            return ok;
        };
        calls.getPrinterDataEx = [](HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type,
                                    LPBYTE data, DWORD size, LPDWORD needed) -> DWORD {
            if (!isOpen("GetPrinterDataExW", printer)) {
                return ERROR_INVALID_HANDLE;
            }
            lastValueSize = size;
            return ::GetPrinterDataExW(printer, key, value, type, data, size, needed);
        };
    }

    static bool jobExists(HANDLE printer, DWORD jobId) noexcept {
        // The query passes no buffer, so it fails for an existing job too and its result says
        // nothing. What tells them apart is the size: an existing job sets needed, a missing one
        // leaves it at 0.
        DWORD needed = 0;
        ::GetJobW(printer, jobId, 1, nullptr, 0, &needed);
        return needed != 0;
    }

    static inline int opened = 0;
    static inline int closed = 0;
    // Deletions (level 0, no record, JOB_CONTROL_DELETE) the spooler accepted,
    // in all and by the time of the latest close.
    static inline int jobDeletions = 0;
    static inline int deletionsAtClose = 0;
    // What the spooler reported in the latest WritePrinter and the buffer
    // size of the latest GetPrinterDataExW.
    static inline DWORD lastWritten = 0;
    static inline DWORD lastValueSize = 0;

private:
    // The handles the library opened through the table and has not closed.
    static inline std::array<HANDLE, 16> openHandles{};

    static void noteOpen(HANDLE printer) noexcept {
        const auto free = std::find(openHandles.begin(), openHandles.end(), nullptr);
        if (free == openHandles.end()) {
            reportUnexpectedCall("OpenPrinterW: more than %u printers open at once",
                                 static_cast<unsigned>(openHandles.size()));
            return;
        }
        *free = printer;
    }

    // Whether `printer` came through the table and is still open; when not,
    // the call is reported and answered as the spooler answers a bad handle.
    static bool isOpen(const char* function, HANDLE printer) noexcept {
        if (printer != nullptr &&
            std::find(openHandles.begin(), openHandles.end(), printer) != openHandles.end()) {
            return true;
        }
        reportUnexpectedCall(
            "%s(%p): not a printer handle opened through the spooler table, or closed already",
            function, printer);
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }

    SpoolerCallsOverride override_;
};

// A printer handle of the test's own, opened and closed past the library and
// the spooler call table, which the tools' printers go through too.
using OwnPrinterHandle = UniqueResource<NullOrClosedBy<HANDLE, &::ClosePrinter>>;
OwnPrinterHandle ownHandle(const std::wstring& name) noexcept {
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    const BOOL opened = ::OpenPrinterW(const_cast<wchar_t*>(name.c_str()), &printer, &defaults);
    return OwnPrinterHandle(opened ? printer : nullptr);
}

class WineSpooler : public FrameworkTest {
protected:
    // The printers are registered and removed before and after the tests,
    // which pass the spooler call table through to count the library's
    // handles: the registration opens and closes printers through it too.
    static void SetUpTestSuite() {
        portAdded() = kadrel::tools::registerPrinter(printerName(), portName()).portAdded;
        kadrel::tools::registerPrinter(doomedName(), portName());
    }
    static void TearDownTestSuite() {
        kadrel::tools::unregisterPrinter(printerName());
        // Deleted already, unless the test that deletes it failed.
        kadrel::tools::unregisterPrinter(doomedName());
        if (portAdded()) {
            kadrel::tools::removeAddedPort(portName());
        }
        ::DeleteFileW(portName().c_str());
    }

    static const std::wstring& printerName() {
        static const std::wstring name = uniqueName(L"kadrel unit printer ");
        return name;
    }
    // A printer on the same port for the test that deletes it.
    static const std::wstring& doomedName() {
        static const std::wstring name = uniqueName(L"kadrel unit doomed printer ");
        return name;
    }
    // Whether the suite's registration added the port, which it then removes.
    static bool& portAdded() {
        static bool added = false;
        return added;
    }
    // A file port: the spooler prints a finished job into this file.
    static const std::wstring& portName() {
        static const std::wstring port = [] {
            wchar_t folder[MAX_PATH];
            ::GetTempPathW(MAX_PATH, folder);
            return folder + uniqueName(L"kadrel-unit-") + L".prn";
        }();
        return port;
    }
    static std::string printedBytes() {
        std::ifstream file(portName().c_str(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    void TearDown() override {
        // Tests hold their printer objects in locals, which are released before TearDown runs, so
        // by now each successful open must have had its close.
        EXPECT_EQ(spooler.opened, spooler.closed) << "printer handles left open";
        FrameworkTest::TearDown();
    }

    InterfacePtr<IWin32Printer> open(const std::wstring& name) {
        return openPrinter(root, name.c_str());
    }

    static const BYTE* documentInfo(DOC_INFO_1W& document) {
        // startDoc takes the record as bytes together with a level number; the tests pass level 1,
        // which goes with DOC_INFO_1W.
        return reinterpret_cast<const BYTE*>(&document);
    }

    SpoolerPassThrough spooler;
};

TEST_F(WineSpooler, OpensThePrinterByName) {
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    EXPECT_EQ(spooler.opened, 1);
    const InterfacePtr<IPrinterInfo2Buffer> info = printer->getPrinterInfo2(root);
    // The record lies in the buffer that info owns, so info must stay alive as long as record is
    // used.
    const PRINTER_INFO_2W* record = info->getData(root);
    EXPECT_EQ(record->pPrinterName, printerName());
    EXPECT_EQ(record->pPortName, portName());
}

// The exception carries what the spooler itself says of the name.
TEST_F(WineSpooler, UnknownNameFailsAndLeavesNothingOpen) {
    std::wstring unknown = uniqueName(L"kadrel no such printer ");
    HANDLE handle = nullptr;
    PRINTER_DEFAULTSW defaults{const_cast<LPWSTR>(L"RAW"), nullptr, PRINTER_ALL_ACCESS};
    ::SetLastError(lastErrorPoison);
    ASSERT_FALSE(::OpenPrinterW(unknown.data(), &handle, &defaults));
    const DWORD spoolerError = ::GetLastError();
    ASSERT_NE(spoolerError, 0u);

    const auto caught = catchWin32Failure([&] { open(unknown); });

    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::OpenPrinter);
    EXPECT_EQ(caught.lastError, spoolerError);
    EXPECT_EQ(caught.name(0), wrapperTraceName("OpenPrinter"));
    EXPECT_EQ(caught.name(1), printerTraceName("Win32Printer"));
    EXPECT_EQ(spooler.opened, 0);
    EXPECT_EQ(spooler.closed, 0);
    EXPECT_EQ(objects.allocations(), objects.frees()) << "no object remains";
}

// The port file is removed first, so that the bytes compared at the end come from this job alone
// and not from an earlier test.
TEST_F(WineSpooler, RawDocumentWrittenPageByPageBecomesAJob) {
    ::DeleteFileW(portName().c_str());
    std::wstring title = uniqueName(L"kadrel unit document ");
    DOC_INFO_1W document{title.data(), nullptr, const_cast<LPWSTR>(L"RAW")};
    // The job is raw, so the file must hold both pages back to back, form feeds included: 11 + 12
    // = 23 bytes.
    const std::string pages[] = {"first page\f", "second page\f"};
    {
        const InterfacePtr<IWin32Printer> printer = open(printerName());
        const DWORD jobId = printer->startDoc(root, 1, documentInfo(document));
        ASSERT_NE(jobId, 0u);
        for (const std::string& page : pages) {
            EXPECT_TRUE(printer->startPage(root));
            const DWORD length = static_cast<DWORD>(page.size());
            // EXPECT_EQ takes lastWritten by reference, so its value is read after writePrinter
            // has returned, in whichever order the two arguments are evaluated.
            EXPECT_EQ(printer->writePrinter(root, page.data(), length), spooler.lastWritten)
                << "the count as the spooler reports it";
            EXPECT_TRUE(printer->endPage(root));
        }

        // The job is queried before endDoc, while it is sure to exist; once the document has
        // ended, the spooler may print it and drop the job.
        const InterfacePtr<IJobInfo1Buffer> job1 = printer->getJobInfo1(root, jobId);
        EXPECT_EQ(job1->getData(root)->JobId, jobId);
        EXPECT_EQ(job1->getData(root)->pDocument, title);
        EXPECT_EQ(job1->getData(root)->pPrinterName, printerName());
        const InterfacePtr<IJobInfo2Buffer> job2 = printer->getJobInfo2(root, jobId);
        EXPECT_EQ(job2->getData(root)->JobId, jobId);
        EXPECT_EQ(job2->getData(root)->pDocument, title);
        EXPECT_EQ(job2->getData(root)->pPrinterName, printerName());

        EXPECT_TRUE(printer->endDoc(root));
    }
    EXPECT_EQ(spooler.jobDeletions, 0) << "an ended document is not deleted";
    EXPECT_EQ(printedBytes(), pages[0] + pages[1]);
}

// The spooler accepts the deletion before the handle is closed; another
// handle on the printer no longer finds the job afterwards.
TEST_F(WineSpooler, OpenDocumentIsDeletedByTheLastReleaseBeforeClosing) {
    const OwnPrinterHandle observer = ownHandle(printerName());
    ASSERT_NE(observer.get(), nullptr);
    DOC_INFO_1W document{const_cast<LPWSTR>(L"left open"), nullptr, const_cast<LPWSTR>(L"RAW")};
    DWORD jobId = 0;
    {
        const InterfacePtr<IWin32Printer> printer = open(printerName());
        jobId = printer->startDoc(root, 1, documentInfo(document));
        ASSERT_TRUE(SpoolerPassThrough::jobExists(observer.get(), jobId));
    }
    EXPECT_EQ(spooler.jobDeletions, 1);
    EXPECT_EQ(spooler.deletionsAtClose, 1);
    EXPECT_FALSE(SpoolerPassThrough::jobExists(observer.get(), jobId));
}

TEST_F(WineSpooler, SetJobInfoCommandDeletesAJob) {
    DOC_INFO_1W document{const_cast<LPWSTR>(L"to delete"), nullptr, const_cast<LPWSTR>(L"RAW")};
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    const DWORD jobId = printer->startDoc(root, 1, documentInfo(document));

    printer->setJobInfoCommand(root, jobId, JOB_CONTROL_DELETE);

    // Checked while printer is still held, so the deletion comes from the command and not from the
    // last release.
    EXPECT_EQ(spooler.jobDeletions, 1);
}

// The job id is asked for first: the size query fails with the spooler's own
// error and no buffer is made.
TEST_F(WineSpooler, JobThePrinterDoesNotHaveFailsInTheSizeQuery) {
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    const OwnPrinterHandle own = ownHandle(printerName());
    constexpr DWORD noSuchJob = 0x7FFF;
    // The spooler may fail without setting the thread's last error, which the
    // size query clears before it asks: a value left from before must not
    // come through.
    DWORD needed = 0;
    ::SetLastError(ERROR_SUCCESS);
    ASSERT_FALSE(::GetJobW(own.get(), noSuchJob, 1, nullptr, 0, &needed));
    const DWORD spoolerError = ::GetLastError();
    const std::size_t allocations = objects.allocations();

    ::SetLastError(lastErrorPoison);
    const auto caught = catchWin32Failure([&] { printer->getJobInfo1(root, noSuchJob); });

    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::GetJobInfoSize);
    EXPECT_EQ(caught.lastError, spoolerError);
    EXPECT_EQ(caught.name(0), wrapperTraceName("GetJobInfoSize"));
    EXPECT_EQ(caught.name(1), printerTraceName("getJobInfo1"));
    EXPECT_EQ(objects.allocations(), allocations);
}

// Read, changed in place and written back; the handle given to the writer
// is released by it.
TEST_F(WineSpooler, LevelTwoRecordIsChangedInPlaceAndWrittenBack) {
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    std::wstring comment = uniqueName(L"written back by ");
    InterfacePtr<IPrinterInfo2Buffer> info = printer->getPrinterInfo2(root);
    // The record now points at the local string's own characters, so comment must outlive the call
    // that writes the record back.
    info->getData(root)->pComment = comment.data();
    IRefCounted2* const record = info.get();
    // The extra reference keeps the record alive after the writer has dropped the one moved into
    // it. One reference is then left; a writer that kept its own would leave two.
    record->addRef();

    printer->setPrinterInfo2(root, std::move(info));

    EXPECT_EQ(referencesOf(record), 1u);
    record->release();
    // Read anew into another buffer, so the text comes from the spooler and not from the record
    // changed above. The temporary buffer lives until the comparison is done.
    EXPECT_EQ(printer->getPrinterInfo2(root)->getData(root)->pComment, comment);
}

class WineSpoolerData : public WineSpooler {
protected:
    static constexpr wchar_t key[] = L"KadrelUnit";

    // Values set past the library, on a handle of the test's own.
    static void SetUpTestSuite() {
        WineSpooler::SetUpTestSuite();
        const OwnPrinterHandle own = ownHandle(printerName());
        ASSERT_EQ(::SetPrinterDataExW(own.get(), key, L"Model", REG_SZ, model(), sizeof modelText),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_EQ(::SetPrinterDataExW(own.get(), key, L"Empty", REG_BINARY, model(), 0),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }

    static constexpr wchar_t modelText[] = L"Vorn Delvarine 4000";
    // The API takes a non-const pointer but just reads the bytes, so casting the const away does
    // not lead to a write.
    static BYTE* model() { return reinterpret_cast<BYTE*>(const_cast<wchar_t*>(modelText)); }
};

TEST_F(WineSpoolerData, ValueIsReadWithItsTypeAndExactLength) {
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    DWORD type = lastErrorPoison;
    const InterfacePtr<IMemoryBuffer> value = printer->getPrinterDataEx(root, key, L"Model", &type);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    ASSERT_EQ(value->getSize(root), sizeof modelText);
    EXPECT_EQ(std::memcmp(value->getBuffer(root), modelText, sizeof modelText), 0);
}

TEST_F(WineSpoolerData, ZeroLengthValueGivesAnEmptyBuffer) {
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    DWORD type = lastErrorPoison;
    const InterfacePtr<IMemoryBuffer> value = printer->getPrinterDataEx(root, key, L"Empty", &type);
    EXPECT_EQ(spooler.lastValueSize, 0u) << "the fill asks for a buffer of capacity 0";
    EXPECT_EQ(value->getSize(root), 0u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
}

TEST_F(WineSpoolerData, MissingValueFailsWithFileNotFound) {
    const InterfacePtr<IWin32Printer> printer = open(printerName());
    const auto caught =
        catchWin32Failure([&] { printer->getPrinterDataEx(root, key, L"Missing", nullptr); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::GetPrinterDataExSize);
    // GetPrinterDataExW returns its error instead of a BOOL, and the exception must carry the same
    // code both as result and as last error.
    EXPECT_EQ(caught.result.value, static_cast<std::uint64_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// The deleted printer cannot be opened again; the object's handle is still
// closed by its last release.
TEST_F(WineSpooler, DeletePrinterRemovesThePrinter) {
    const std::wstring& doomed = doomedName();
    {
        const InterfacePtr<IWin32Printer> printer = open(doomed);
        EXPECT_TRUE(printer->deletePrinter(root));
        EXPECT_EQ(spooler.closed, 0);
    }
    EXPECT_EQ(spooler.closed, 1);
    const OwnPrinterHandle reopened = ownHandle(doomed);
    EXPECT_EQ(reopened.get(), nullptr);
}

} // namespace
} // namespace kadrel::test
