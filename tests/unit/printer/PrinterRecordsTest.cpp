// The printer object's records, jobs, data values and deletion, against a
// spooler played by the test.

#include "harness/FakeSpooler.h"
#include "harness/Poison.h"
#include "spooler/RecordBuffers.h"
#include "tests/unit/printer/PrinterTest.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;
using namespace com::VornDelvarine::win32api;

// Runs the printer object's record readers and writers, data value reads and deletion against a
// fake spooler and compares the logged arguments. A read takes two spooler calls, a size query and
// one fill, with a buffer allocated between them; a write takes one call and uses up the handle it
// is given. Tables of rows hold the operations, so one parameterized test covers many of them.
// Object and heap counts taken before a failure show that nothing stays behind.
constexpr std::uintptr_t anyArgument = ~std::uintptr_t{0};

// `actual` with the slots that `expected` leaves open (anyArgument) taken
// from it, so that one comparison shows every argument.
SpoolerArguments matched(const SpoolerArguments& actual, SpoolerArguments expected) {
    // With actual {2, 0, 0, p} and expected {2, 0, 0, anyArgument} the result is {2, 0, 0, p},
    // which equals actual. A slot that expected fixes stays as it is, so a wrong value there still
    // fails the comparison, and slots left out count as 0.
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == anyArgument) {
            expected[i] = actual[i];
        }
    }
    return expected;
}

// The block size the runtime heap gave: the test programs' operator new
// takes its blocks from malloc.
std::size_t blockSize(const void* block) {
    // _msize takes the address at which a heap block begins, so the record or value has to start
    // its block; a pointer into the middle of one is not allowed.
    return ::_msize(const_cast<void*>(block));
}

constexpr DWORD spoolerError = 1234;
constexpr DWORD someJob = 0x33;

class PrinterRecords : public FrameworkTest {
protected:
    // Opening here puts OpenPrinterW at index 0 of the log, which the tests count on when they
    // read call(1) and call(2).
    void SetUp() override { printer = openPrinter(root, L"Vorn Office"); }
    void TearDown() override {
        // The fixture's members outlive TearDown, so the handle is emptied by hand; otherwise the
        // printer would still be open when the closes are counted.
        printer = {};
        EXPECT_EQ(spooler.opened(), 1);
        EXPECT_EQ(spooler.closed(), 1) << "the printer handle is closed by the last release";
        FrameworkTest::TearDown();
    }

    // Declared before the printer and so destroyed after it: a printer's last release calls into
    // the spooler.
    FakeSpooler spooler;
    InterfacePtr<IWin32Printer> printer;
};

// A reader's result with its one reference taken over, whatever its record.
struct Read {
    // Carries one reference that whoever receives the Read must release. data points into memory
    // this object owns and is valid only until then.
    IRefCounted2* object;
    BYTE* data;
};

// The method to call is a template argument, so each instance has the plain signature that a
// Reader row can point to. The extra addRef keeps the buffer alive when the local handle goes at
// the return; the count is then 1 again.
template <class IBuffer, InterfacePtr<IBuffer> (IWin32Printer::*read)(StackTraceManager&)>
Read readPrinter(IWin32Printer& printer, StackTraceManager& trace) {
    const InterfacePtr<IBuffer> buffer = (printer.*read)(trace);
    buffer->addRef();
    return {buffer.get(), reinterpret_cast<BYTE*>(buffer->getData(trace))};
}

template <class IBuffer, InterfacePtr<IBuffer> (IWin32Printer::*read)(StackTraceManager&, DWORD)>
Read readJob(IWin32Printer& printer, StackTraceManager& trace) {
    const InterfacePtr<IBuffer> buffer = (printer.*read)(trace, someJob);
    buffer->addRef();
    return {buffer.get(), reinterpret_cast<BYTE*>(buffer->getData(trace))};
}

struct Reader {
    const char* operation;
    DWORD level;
    // Chooses between GetJobW and GetPrinterW, and with it the argument layout: the job calls have
    // the job id in front of the level.
    bool job;
    const char* bufferTraceName;
    Read (*call)(IWin32Printer& printer, StackTraceManager& trace);

    const char* function() const { return job ? "GetJobW" : "GetPrinterW"; }
    // The size query's arguments after the handle, and the fill's.
    SpoolerArguments query() const {
        // No buffer and size 0 mark the size query. The last slot is the address where the spooler
        // puts the size needed; the test cannot know it, so any value is accepted.
        return job ? SpoolerArguments{someJob, level, 0, 0, anyArgument}
                   : SpoolerArguments{level, 0, 0, anyArgument};
    }
    // For level 2 and a 400-byte buffer at p this is {2, p, 400, anyArgument}; for a job it is
    // {0x33, 2, p, 400, anyArgument}.
    SpoolerArguments fill(const BYTE* buffer, DWORD size) const {
        return job ? SpoolerArguments{someJob, level, numberOf(buffer), size, anyArgument}
                   : SpoolerArguments{level, numberOf(buffer), size, anyArgument};
    }
};

// Eleven rows, for printer levels 1 to 9 and job levels 1 and 2; with the four Readers tests they
// make 44 runs.
const Reader readers[] = {
    {"getPrinterInfo1", 1, false,
     TypedBufferTraceName<PRINTER_INFO_1W, &IID_Managed_PRINTER_INFO_1>::value,
     &readPrinter<IPrinterInfo1Buffer, &IWin32Printer::getPrinterInfo1>},
    {"getPrinterInfo2", 2, false,
     TypedBufferTraceName<PRINTER_INFO_2W, &IID_Managed_PRINTER_INFO_2>::value,
     &readPrinter<IPrinterInfo2Buffer, &IWin32Printer::getPrinterInfo2>},
    {"getPrinterInfo3", 3, false,
     TypedBufferTraceName<PRINTER_INFO_3, &IID_Managed_PRINTER_INFO_3>::value,
     &readPrinter<IPrinterInfo3Buffer, &IWin32Printer::getPrinterInfo3>},
    {"getPrinterInfo4", 4, false,
     TypedBufferTraceName<PRINTER_INFO_4W, &IID_Managed_PRINTER_INFO_4>::value,
     &readPrinter<IPrinterInfo4Buffer, &IWin32Printer::getPrinterInfo4>},
    {"getPrinterInfo5", 5, false,
     TypedBufferTraceName<PRINTER_INFO_5W, &IID_Managed_PRINTER_INFO_5>::value,
     &readPrinter<IPrinterInfo5Buffer, &IWin32Printer::getPrinterInfo5>},
    {"getPrinterInfo6", 6, false,
     TypedBufferTraceName<PRINTER_INFO_6, &IID_Managed_PRINTER_INFO_6>::value,
     &readPrinter<IPrinterInfo6Buffer, &IWin32Printer::getPrinterInfo6>},
    {"getPrinterInfo7", 7, false,
     TypedBufferTraceName<PRINTER_INFO_7W, &IID_Managed_PRINTER_INFO_7>::value,
     &readPrinter<IPrinterInfo7Buffer, &IWin32Printer::getPrinterInfo7>},
    {"getPrinterInfo8", 8, false,
     TypedBufferTraceName<PRINTER_INFO_8W, &IID_Managed_PRINTER_INFO_8>::value,
     &readPrinter<IPrinterInfo8Buffer, &IWin32Printer::getPrinterInfo8>},
    {"getPrinterInfo9", 9, false,
     TypedBufferTraceName<PRINTER_INFO_9W, &IID_Managed_PRINTER_INFO_9>::value,
     &readPrinter<IPrinterInfo9Buffer, &IWin32Printer::getPrinterInfo9>},
    {"getJobInfo1", 1, true, TypedBufferTraceName<JOB_INFO_1W, &IID_Managed_JOB_INFO_1>::value,
     &readJob<IJobInfo1Buffer, &IWin32Printer::getJobInfo1>},
    {"getJobInfo2", 2, true, TypedBufferTraceName<JOB_INFO_2W, &IID_Managed_JOB_INFO_2>::value,
     &readJob<IJobInfo2Buffer, &IWin32Printer::getJobInfo2>},
};

class Readers : public PrinterRecords, public ::testing::WithParamInterface<Reader> {};

// The buffer has exactly the size that the spooler asked for, it was filled
// in place, and the caller's handle holds its only reference.
TEST_P(Readers, FillABufferOfTheReportedSize) {
    const Reader& row = GetParam();
    // Both calls report 400 bytes, so the fill fits exactly. A buffer with room to spare would
    // fail the block size check below.
    spooler.infoSize = spooler.infoSizeAtFill = 400;

    const Read read = row.call(*printer, root);

    ASSERT_EQ(spooler.countOf(row.function()), 2u) << "a size query and one fill";
    EXPECT_EQ(spooler.call(1).arguments, matched(spooler.call(1).arguments, row.query()));
    EXPECT_EQ(spooler.call(2).arguments,
              matched(spooler.call(2).arguments, row.fill(read.data, 400)));
    EXPECT_EQ(blockSize(read.data), 400u);
    // A return of 0 shows that the reference kept by the row's function was the only one left, and
    // it frees the buffer before the fixture's final checks.
    EXPECT_EQ(read.object->release(), 0u);
}

// No second try when the answer grew after the size query; the buffer goes.
TEST_P(Readers, GrownAnswerFailsTheFillAndFreesTheBuffer) {
    const Reader& row = GetParam();
    // The buffer is allocated for the size first reported, so it is 8 bytes short at the fill and
    // the spooler answers ERROR_INSUFFICIENT_BUFFER.
    spooler.infoSizeAtFill = spooler.infoSize + 8;
    const std::size_t frees = objects.frees();
    const std::ptrdiff_t blocks = liveHeapBlocks();

    const auto caught = catchWin32Failure([&] { row.call(*printer, root); });

    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, row.job ? Win32APIId::GetJob : Win32APIId::GetPrinter);
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(caught.name(0), wrapperTraceName(row.job ? "GetJob" : "GetPrinter"));
    EXPECT_EQ(caught.name(1), printerTraceName(row.operation));
    EXPECT_EQ(spooler.countOf(row.function()), 2u);
    // The one free is the buffer object; the heap count back at its old value covers the data
    // block that the object owned.
    EXPECT_EQ(objects.frees(), frees + 1);
    EXPECT_EQ(liveHeapBlocks(), blocks);
}

TEST_P(Readers, UnsupportedLevelFailsInTheSizeQueryAndCreatesNothing) {
    const Reader& row = GetParam();
    // A size query that works is itself refused, with ERROR_INSUFFICIENT_BUFFER and the size. This
    // other error is a real one and is thrown under the size query's own id, which tells it from a
    // failed fill although both go to the same spooler function.
    spooler.sizeQueryError = ERROR_INVALID_LEVEL;
    const std::size_t allocations = objects.allocations();

    const auto caught = catchWin32Failure([&] { row.call(*printer, root); });

    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, row.job ? Win32APIId::GetJobInfoSize : Win32APIId::GetPrinterInfoSize);
    EXPECT_EQ(caught.result.type, ResultType_bool);
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_INVALID_LEVEL));
    EXPECT_EQ(caught.name(0), wrapperTraceName(row.job ? "GetJobInfoSize" : "GetPrinterInfoSize"));
    EXPECT_EQ(caught.name(1), printerTraceName(row.operation));
    EXPECT_EQ(spooler.countOf(row.function()), 1u);
    EXPECT_EQ(objects.allocations(), allocations);
}

// Neither the object nor its block can be had: no fill, nothing left behind.
TEST_P(Readers, AllocationFailureMakesNoFill) {
    const Reader& row = GetParam();
    // First the buffer object itself cannot be allocated; the second attempt below gets the object
    // but not the data block that its constructor asks for.
    objects.failFrom(0);
    const auto objectFailure = catchAllocation([&] { row.call(*printer, root); });
    objects.stopFailing();
    EXPECT_TRUE(objectFailure.thrown);
    EXPECT_STREQ(objectFailure.topName(), "com::VornDelvarine::IRefCounted2::operator new");

    CaughtAllocation blockFailure;
    {
        const ScopedAllocationFailure failing;
        blockFailure = catchAllocation([&] { row.call(*printer, root); });
    }
    EXPECT_TRUE(blockFailure.thrown);
    EXPECT_STREQ(blockFailure.topName(), row.bufferTraceName);
    // One entry for the statement that creates the buffer, however it is
    // written, then the constructor's own.
    ASSERT_EQ(blockFailure.trace.count, 2u);
    EXPECT_EQ(blockFailure.trace.names[0], printerTraceName(row.operation));
    EXPECT_EQ(blockFailure.requestedSize, spooler.infoSize);
    // The object of the second attempt was allocated and has been freed again, although its
    // constructor threw; the one left over is the printer.
    EXPECT_EQ(objects.allocations(), objects.frees() + 1) << "only the printer is alive";
    EXPECT_EQ(spooler.countOf(row.function()), 2u) << "two size queries, no fill";
}

INSTANTIATE_TEST_SUITE_P(AllLevels, Readers, ::testing::ValuesIn(readers),
                         [](const ::testing::TestParamInfo<Reader>& info) {
                             return std::string(info.param.operation);
                         });

// Spooler records hold pointers to strings stored after the fixed part in the same block. The port
// name must lie from the first byte behind the record up to, but not including, the end of the
// block, so it lives exactly as long as the buffer.
TEST_F(PrinterRecords, LevelTwoRecordPointsIntoItsOwnBuffer) {
    const InterfacePtr<IPrinterInfo2Buffer> info = printer->getPrinterInfo2(root);
    const auto* record = info->getData(root);
    const auto* port = reinterpret_cast<const BYTE*>(record->pPortName);
    EXPECT_GE(port, reinterpret_cast<const BYTE*>(record + 1)) << "behind the record";
    EXPECT_LT(port, reinterpret_cast<const BYTE*>(record) + spooler.infoSize);
    EXPECT_STREQ(record->pPortName, FakeSpooler::infoText);
}

TEST_F(PrinterRecords, TwoReadsGiveIndependentBuffers) {
    InterfacePtr<IPrinterInfo2Buffer> first = printer->getPrinterInfo2(root);
    const InterfacePtr<IPrinterInfo2Buffer> second = printer->getPrinterInfo2(root);
    ASSERT_NE(first->getData(root), second->getData(root));
    EXPECT_EQ(referencesOf(first.get()), 1u);
    EXPECT_EQ(referencesOf(second.get()), 1u);

    first = {};
    EXPECT_STREQ(second->getData(root)->pPortName, FakeSpooler::infoText);
    EXPECT_EQ(referencesOf(printer.get()), 1u) << "the buffers hold no reference to the printer";
    EXPECT_STREQ(printer->getPrinterInfo2(root)->getData(root)->pPortName, FakeSpooler::infoText);
}

// A record handed to a writer, with a reference of the test's own on top of
// the handle's, so that the test can see the handle's go.
template <class Buffer, class IBuffer>
InterfacePtr<IBuffer> newRecord(StackTraceManager& trace, IRefCounted2*& object,
                                const void*& record) {
    static constexpr char traceName[] = "newRecord";
    InterfacePtr<IBuffer> handle = createInterface<IBuffer, Buffer>(TRACE_ENTRY(trace), 256);
    object = handle.get();
    record = handle->getData(trace);
    // Two references now: the one in the handle, which goes to the writer, and this one, which
    // stays and keeps the object readable after the call. Both out parameters are set before the
    // writer starts, so they are valid even if it throws.
    object->addRef();
    return handle;
}

using WriterCall = void (*)(IWin32Printer& printer, StackTraceManager& trace, IRefCounted2*& object,
                            const void*& record, DWORD command);

// Passes the new handle by value as a temporary, so the writer takes it over and the test keeps
// just the reference from newRecord. The unnamed parameter is the command, which these methods do
// not take.
template <class Buffer, class IBuffer,
          void (IWin32Printer::*write)(StackTraceManager&, InterfacePtr<IBuffer>)>
void writePrinter(IWin32Printer& printer, StackTraceManager& trace, IRefCounted2*& object,
                  const void*& record, DWORD) {
    (printer.*write)(trace, newRecord<Buffer, IBuffer>(trace, object, record));
}

// As writePrinter, for methods that also take a job id and pass a command along with the record.
template <class Buffer, class IBuffer,
          void (IWin32Printer::*write)(StackTraceManager&, DWORD, InterfacePtr<IBuffer>, DWORD)>
void writeJob(IWin32Printer& printer, StackTraceManager& trace, IRefCounted2*& object,
              const void*& record, DWORD command) {
    (printer.*write)(trace, someJob, newRecord<Buffer, IBuffer>(trace, object, record), command);
}

// One row is one writing method with the spooler arguments it must produce.
struct Writer {
    const char* operation;
    DWORD level;
    bool job;
    // False for the command-only methods: they send level 0 and a null record, and they leave the
    // test's object pointer null.
    bool hasRecord;
    DWORD command;         // given by the caller, where the operation takes one
    DWORD expectedCommand; // what reaches the spooler
    WriterCall call;

    const char* function() const { return job ? "SetJobW" : "SetPrinterW"; }
};

// Thirteen rows: printer levels 2 to 9, job levels 1 to 3, and one command-only method for each of
// the two. Run once accepted and once refused, they make 26 tests. The printer methods with a
// record send command 0.
const Writer writers[] = {
    {"setPrinterInfo2", 2, false, true, 0, 0,
     &writePrinter<PrinterInfo2Buffer, IPrinterInfo2Buffer, &IWin32Printer::setPrinterInfo2>},
    {"setPrinterInfo3", 3, false, true, 0, 0,
     &writePrinter<PrinterInfo3Buffer, IPrinterInfo3Buffer, &IWin32Printer::setPrinterInfo3>},
    {"setPrinterInfo4", 4, false, true, 0, 0,
     &writePrinter<PrinterInfo4Buffer, IPrinterInfo4Buffer, &IWin32Printer::setPrinterInfo4>},
    {"setPrinterInfo5", 5, false, true, 0, 0,
     &writePrinter<PrinterInfo5Buffer, IPrinterInfo5Buffer, &IWin32Printer::setPrinterInfo5>},
    {"setPrinterInfo6", 6, false, true, 0, 0,
     &writePrinter<PrinterInfo6Buffer, IPrinterInfo6Buffer, &IWin32Printer::setPrinterInfo6>},
    {"setPrinterInfo7", 7, false, true, 0, 0,
     &writePrinter<PrinterInfo7Buffer, IPrinterInfo7Buffer, &IWin32Printer::setPrinterInfo7>},
    {"setPrinterInfo8", 8, false, true, 0, 0,
     &writePrinter<PrinterInfo8Buffer, IPrinterInfo8Buffer, &IWin32Printer::setPrinterInfo8>},
    {"setPrinterInfo9", 9, false, true, 0, 0,
     &writePrinter<PrinterInfo9Buffer, IPrinterInfo9Buffer, &IWin32Printer::setPrinterInfo9>},
    {"setPrinterCommand", 0, false, false, PRINTER_CONTROL_PAUSE, PRINTER_CONTROL_PAUSE,
     [](IWin32Printer& printer, StackTraceManager& trace, IRefCounted2*&, const void*&,
        DWORD command) { printer.setPrinterCommand(trace, command); }},
    {"setJobInfo1", 1, true, true, JOB_CONTROL_PAUSE, JOB_CONTROL_PAUSE,
     &writeJob<JobInfo1Buffer, IJobInfo1Buffer, &IWin32Printer::setJobInfo1>},
    {"setJobInfo2", 2, true, true, JOB_CONTROL_RESUME, JOB_CONTROL_RESUME,
     &writeJob<JobInfo2Buffer, IJobInfo2Buffer, &IWin32Printer::setJobInfo2>},
    {"setJobInfo3", 3, true, true, JOB_CONTROL_RESTART, JOB_CONTROL_RESTART,
     &writeJob<JobInfo3Buffer, IJobInfo3Buffer, &IWin32Printer::setJobInfo3>},
    {"setJobInfoCommand", 0, true, false, JOB_CONTROL_DELETE, JOB_CONTROL_DELETE,
     [](IWin32Printer& printer, StackTraceManager& trace, IRefCounted2*&, const void*&,
        DWORD command) { printer.setJobInfoCommand(trace, someJob, command); }},
};

class Writers : public PrinterRecords,
                public ::testing::WithParamInterface<std::tuple<Writer, bool>> {};

// One spooler call with the level, the record (or none) and the command; the
// handle given is released whether the call succeeded or threw.
TEST_P(Writers, SendLevelRecordAndCommandInOneCallAndReleaseTheHandle) {
    // Named apart, not bound: a lambda may not capture a structured binding.
    const auto& row = std::get<0>(GetParam());
    const bool spoolerFails = std::get<1>(GetParam());
    if (spoolerFails) {
        spooler.fail(row.function(), spoolerError);
    }
    IRefCounted2* object = nullptr;
    const void* record = nullptr;

    const auto caught =
        catchWin32Failure([&] { row.call(*printer, root, object, record, row.command); });

    ASSERT_EQ(spooler.countOf(row.function()), 1u);
    const SpoolerCall& call = spooler.last(row.function());
    EXPECT_EQ(call.printer, spooler.lastOpened());
    // For setJobInfo2 this gives {0x33, 2, record, JOB_CONTROL_RESUME}; for setPrinterCommand it
    // gives {0, 0, PRINTER_CONTROL_PAUSE}. Printer calls have no job id, so their arguments stand
    // one slot further left.
    const SpoolerArguments sent =
        row.job ? SpoolerArguments{someJob, row.level, numberOf(record), row.expectedCommand}
                : SpoolerArguments{row.level, numberOf(record), row.expectedCommand};
    EXPECT_EQ(call.arguments, sent);
    EXPECT_EQ(record != nullptr, row.hasRecord);
    EXPECT_EQ(caught.thrown, spoolerFails);
    if (spoolerFails) {
        EXPECT_EQ(caught.id, row.job ? Win32APIId::SetJob : Win32APIId::SetPrinter);
        EXPECT_EQ(caught.lastError, spoolerError);
        EXPECT_EQ(caught.name(0), wrapperTraceName(row.job ? "SetJob" : "SetPrinter"));
        EXPECT_EQ(caught.name(1), printerTraceName(row.operation));
    }
    // Had the writer kept a reference or dropped one too many, the count would not be 1. The
    // release then gives back the test's own, so the object is gone before the fixture's last
    // checks.
    if (object != nullptr) {
        EXPECT_EQ(referencesOf(object), 1u) << "the handle's reference is gone";
        EXPECT_EQ(object->release(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(AllWriters, Writers,
                         ::testing::Combine(::testing::ValuesIn(writers), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<Writers::ParamType>& info) {
                             return std::string(std::get<0>(info.param).operation) +
                                    (std::get<1>(info.param) ? "Refused" : "Accepted");
                         });

// A value read through both spooler calls: its length at the size query and
// at the fill, and whether the caller asks for its type.
struct ValueCase {
    const char* name;
    // What the size query returns: ERROR_MORE_DATA when there is something to fetch, ERROR_SUCCESS
    // for an empty value. Both lead on to the fill.
    DWORD queryStatus;
    DWORD size;
    DWORD sizeAtFill;
    bool withType;
};

// In the shrinking case the query says 12 and the fill delivers 5: the buffer keeps a capacity of
// 12 but must report a size of 5.
const ValueCase valueCases[] = {
    {"Unchanged", ERROR_MORE_DATA, 12, 12, true},
    {"ShrankBetweenTheCalls", ERROR_MORE_DATA, 12, 5, true},
    {"ZeroLength", ERROR_SUCCESS, 0, 0, true},
    {"WithoutTypePointer", ERROR_MORE_DATA, 12, 12, false},
};

class PrinterValues : public PrinterRecords, public ::testing::WithParamInterface<ValueCase> {
protected:
    static constexpr wchar_t key[] = L"PrinterDriverData";
    static constexpr wchar_t value[] = L"Model";
};

// The buffer's capacity is the size query's answer, its size what the fill
// delivered; the type pointer goes to the spooler as given.
TEST_P(PrinterValues, AreDeliveredWithTheirLength) {
    const ValueCase& row = GetParam();
    spooler.valueQueryStatus = row.queryStatus;
    spooler.valueSize = row.size;
    spooler.valueSizeAtFill = row.sizeAtFill;
    DWORD type = lastErrorPoison;
    DWORD* const typePointer = row.withType ? &type : nullptr;

    const InterfacePtr<IMemoryBuffer> buffer =
        printer->getPrinterDataEx(root, key, value, typePointer);

    ASSERT_EQ(spooler.countOf("GetPrinterDataExW"), 2u) << "also for a value of length 0";
    EXPECT_EQ(
        spooler.call(1).arguments,
        matched(spooler.call(1).arguments, {numberOf(key), numberOf(value), 0, 0, 0, anyArgument}));
    const BYTE* const bytes = buffer->getBuffer(root);
    EXPECT_EQ(
        spooler.call(2).arguments,
        matched(spooler.call(2).arguments, {numberOf(key), numberOf(value), numberOf(typePointer),
                                            numberOf(bytes), row.size, anyArgument}));
    EXPECT_EQ(buffer->getSize(root), row.sizeAtFill);
    if (row.size > 0) {
        EXPECT_EQ(blockSize(bytes), row.size) << "the capacity";
    }
    EXPECT_EQ(std::memcmp(bytes, FakeSpooler::valueBytes.data(), row.sizeAtFill), 0);
    EXPECT_EQ(type, row.withType ? spooler.valueType : lastErrorPoison);
    EXPECT_EQ(referencesOf(buffer.get()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PrinterValues, ::testing::ValuesIn(valueCases),
                         [](const ::testing::TestParamInfo<ValueCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(PrinterRecords, ValueThatGrewFailsTheFillAndFreesTheBuffer) {
    // The buffer gets the size first reported and is 4 bytes short at the fill. There
    // ERROR_MORE_DATA is a failure, while the same code from the size query is the normal answer.
    spooler.valueSizeAtFill = spooler.valueSize + 4;
    const std::size_t frees = objects.frees();
    const std::ptrdiff_t blocks = liveHeapBlocks();
    DWORD type = 0;

    const auto caught =
        catchWin32Failure([&] { printer->getPrinterDataEx(root, L"Key", L"Value", &type); });

    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::GetPrinterDataEx);
    EXPECT_EQ(caught.result.type, ResultType_INT32);
    // GetPrinterDataExW returns its error code instead of setting the last error, so the same code
    // is expected in both places of the exception.
    EXPECT_EQ(caught.result.value, static_cast<std::uint64_t>(ERROR_MORE_DATA));
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(caught.name(0), wrapperTraceName("GetPrinterDataEx"));
    EXPECT_EQ(caught.name(1), printerTraceName("getPrinterDataEx"));
    EXPECT_EQ(spooler.countOf("GetPrinterDataExW"), 2u) << "not asked again";
    EXPECT_EQ(objects.frees(), frees + 1);
    EXPECT_EQ(liveHeapBlocks(), blocks);
}

TEST_F(PrinterRecords, ValueBufferThatCannotBeAllocatedMakesNoFill) {
    CaughtAllocation caught;
    {
        // The buffer object itself can still be allocated here, but its data block cannot, so the
        // exception comes from inside the MemoryBuffer constructor.
        const ScopedAllocationFailure failing;
        caught =
            catchAllocation([&] { printer->getPrinterDataEx(root, L"Key", L"Value", nullptr); });
    }
    ASSERT_TRUE(caught.thrown);
    ASSERT_EQ(caught.trace.count, 2u);
    EXPECT_EQ(caught.trace.names[0], printerTraceName("getPrinterDataEx"));
    EXPECT_STREQ(caught.topName(), "com::VornDelvarine::MemoryBuffer::MemoryBuffer");
    EXPECT_EQ(caught.requestedSize, spooler.valueSize);
    EXPECT_EQ(spooler.countOf("GetPrinterDataExW"), 1u) << "the size query only";
    EXPECT_EQ(objects.allocations(), objects.frees() + 1) << "only the printer is alive";
}

TEST_F(PrinterRecords, MissingValueFailsTheSizeQueryAndCreatesNothing) {
    // Neither success nor ERROR_MORE_DATA, so the read ends before a buffer is created.
    spooler.valueQueryStatus = ERROR_FILE_NOT_FOUND;
    const std::size_t allocations = objects.allocations();

    const auto caught =
        catchWin32Failure([&] { printer->getPrinterDataEx(root, L"Key", L"Value", nullptr); });

    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::GetPrinterDataExSize);
    EXPECT_EQ(caught.result.value, static_cast<std::uint64_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(caught.name(0), wrapperTraceName("GetPrinterDataExSize"));
    EXPECT_EQ(caught.name(1), printerTraceName("getPrinterDataEx"));
    EXPECT_EQ(spooler.countOf("GetPrinterDataExW"), 1u);
    EXPECT_EQ(objects.allocations(), allocations);
}

// Deleting the printer keeps the handle: the last release closes it (checked
// when the fixture ends), also after a refusal.
TEST_F(PrinterRecords, DeletePrinterKeepsTheHandleOpen) {
    // DeletePrinter takes a handle without closing it. If the object closed it here as well, the
    // last release would close it a second time.
    EXPECT_TRUE(printer->deletePrinter(root));
    EXPECT_EQ(spooler.last("DeletePrinter").printer, spooler.lastOpened());
    EXPECT_EQ(spooler.closed(), 0);

    spooler.fail("DeletePrinter", ERROR_ACCESS_DENIED);
    const auto caught = catchWin32Failure([&] { printer->deletePrinter(root); });
    ASSERT_TRUE(caught.thrown);
    EXPECT_EQ(caught.id, Win32APIId::DeletePrinter);
    EXPECT_EQ(caught.lastError, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(caught.name(0), wrapperTraceName("DeletePrinter"));
    EXPECT_EQ(caught.name(1), printerTraceName("deletePrinter"));
    EXPECT_EQ(spooler.closed(), 0);
}

} // namespace
} // namespace kadrel::test
