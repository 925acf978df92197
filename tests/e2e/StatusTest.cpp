#include "harness/KadrelLibrary.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "tests/support/ListeningPipe.h"
#include "tests/support/ServiceTexts.h"
#include "tests/support/StartCall.h"
#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;
using kadrel::tools::observeCall;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Reply = std::vector<std::uint8_t>;

// The outcome pairs the function's return value with the last error, so one comparison such as
// {FALSE, ERROR_NOT_READY} checks both. Tests of the narrow function or of null arguments call
// observeCall themselves, since this helper takes a wide string that cannot be null.
CallOutcome queryStatus(const std::wstring& printer, PrinterStatusRecord* record) {
    return observeCall(
        [&] { return kadrelLibrary().getVornPrinterStatusW(printer.c_str(), record); });
}

// Printers on ports of their own, and the service answering each port's
// status pipe with the reply given for it ("fields:..." or "hex:...").
class ServedPrinters {
public:
    // Index i ties everything together: replies[i] is served on port(i), which belongs to
    // printer(i). The options are taken by value because the loop appends six arguments per reply
    // to whatever the caller passed, for example a larger instance count.
    explicit ServedPrinters(const std::vector<std::wstring>& replies,
                            std::vector<std::wstring> serviceOptions = {}) {
        // Being static, the counter runs on across instances in this process, so a second
        // ServedPrinters continues the numbering instead of starting again at 1.
        static int counter = 0;
        for (const std::wstring& reply : replies) {
            const std::wstring tag = std::to_wstring(++counter);
            ports_.push_back(uniqueName(L"port-" + tag));
            printers_.push_back(
                std::make_unique<TestPrinter>(uniqueName(L"printer-" + tag), ports_.back()));
            serviceOptions.insert(serviceOptions.end(),
                                  {L"--port", ports_.back(), L"--status-reply", reply});
        }
        // Started only after the loop, because a single process serves all the ports and needs the
        // complete argument list on its command line. By then the printers exist too.
        service_.emplace(serviceOptions);
    }

    // The at() lookups throw std::out_of_range for an index without a reply, so a mistaken index
    // ends the test instead of reading past the vector.
    const std::wstring& printer(std::size_t i) const { return printers_.at(i)->name(); }
    const std::wstring& port(std::size_t i) const { return ports_.at(i); }
    ServiceProcess& service() { return *service_; }

private:
    // Members are destroyed in reverse order, so the service goes first and the printers after it.
    // Moving service_ above printers_ would remove printers while their ports are still being
    // served.
    std::vector<std::wstring> ports_;
    std::vector<std::unique_ptr<TestPrinter>> printers_;
    std::optional<ServiceProcess> service_;
};

TEST(Status, PrintersPortNamesThePipeThatGetsTheStatusRequest) {
    ServedPrinters served({L"fields:value3=7"});
    PrinterStatusRecord record = poisonedRecord();

    EXPECT_EQ(queryStatus(served.printer(0), &record), (CallOutcome{TRUE, 0}));
    EXPECT_EQ(record.value3, 7u);
    // The expected line is built from the port and not from the printer name, which proves that
    // the library looked up the printer's port. In the raw string \x00 is four visible characters,
    // the service's way of showing the NUL that ends the request.
    EXPECT_EQ(served.service().waitForLine("status port="),
              "status port=\"" + ascii(served.port(0)) + R"(" request="status\x00")");
}

TEST(Status, ReplyLandsFieldByFieldLeavingReservedAndSpareDataUntouched) {
    // Distinct byte values make a swapped or shifted field visible: a field copied from one byte
    // too far on would begin with a value one higher than expected.
    Reply reply(protocol::statusReplySize);
    for (std::size_t i = 0; i < protocol::statusReplySize; ++i) {
        reply[i] = static_cast<std::uint8_t>(i + 1); // distinct and nonzero
    }
    constexpr std::uint8_t dataLength = 32;
    // Left alone, the counting pattern would give a length of at least 0x04030201, far above the
    // data capacity, and the reply would be refused. The bytes 20 00 00 00 are 32 in little-endian
    // order.
    std::memcpy(&reply[protocol::replyField("dataLength").replyOffset], "\x20\0\0\0", 4);
    ServedPrinters served({hexReply(reply)});
    PrinterStatusRecord record = poisonedRecord();

    ASSERT_EQ(queryStatus(served.printer(0), &record), (CallOutcome{TRUE, 0}));

    // The expectation starts as poison and receives just the mapped fields and the first 32 data
    // bytes. Comparing whole records at the end therefore also catches writes into gaps that no
    // single check names, while the check inside the loop tells which field went wrong.
    PrinterStatusRecord expected = poisonedRecord();
    auto* expectedBytes = reinterpret_cast<std::uint8_t*>(&expected);
    const auto* recordBytes = reinterpret_cast<const std::uint8_t*>(&record);
    for (const protocol::ReplyField& field : protocol::replyFields) {
        std::memcpy(expectedBytes + field.recordOffset, &reply[field.replyOffset], field.size);
        EXPECT_EQ(
            std::memcmp(recordBytes + field.recordOffset, &reply[field.replyOffset], field.size), 0)
            << field.name;
    }
    std::memcpy(expected.data, &reply[protocol::dataOffset], dataLength);
    EXPECT_EQ(record.dataLength, dataLength);
    EXPECT_EQ(std::memcmp(record.data, &reply[protocol::dataOffset], dataLength), 0);
    EXPECT_EQ(record.reserved[0], recordPoison);
    EXPECT_EQ(record.reserved[1], recordPoison);
    // With a length of 32, data[31] is the last byte written and data[32] the first that must keep
    // its poison. The capacity's last byte is checked as well, in case the whole array was copied.
    EXPECT_EQ(record.data[dataLength], recordPoison);
    EXPECT_EQ(record.data[protocol::dataCapacity - 1], recordPoison);
    EXPECT_TRUE(sameBytes(record, expected));
}

TEST(Status, UnusableReplyLeavesTheRecordUntouched) {
    struct Case {
        std::wstring reply;
        CallOutcome expected;
    };
    // A reply one byte short and one byte long give different errors, so the two size checks
    // cannot be merged. The next cases have the right size but hold nothing except zeros, or no
    // bytes at all. The last two are not all zero, so it is the length that refuses them: one is
    // just past the capacity, the other would be -1 if it were read as signed.
    const std::vector<Case> cases = {
        {hexReply(Reply(protocol::statusReplySize - 1, 1)), {FALSE, ERROR_NOT_READY}},
        {hexReply(Reply(protocol::statusReplySize + 1, 1)), {FALSE, ERROR_MORE_DATA}},
        {hexReply(Reply(protocol::statusReplySize, 0)), {FALSE, ERROR_NOT_READY}},
        {L"hex:", {FALSE, ERROR_NOT_READY}},
        {L"fields:value0=1,dataLength=" + std::to_wstring(protocol::dataCapacity + 1),
         {FALSE, ERROR_NOT_READY}},
        {L"fields:value0=1,dataLength=0xFFFFFFFF", {FALSE, ERROR_NOT_READY}},
    };
    std::vector<std::wstring> replies;
    for (const Case& c : cases) {
        replies.push_back(c.reply);
    }
    ServedPrinters served(replies);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Hex replies run to two digits per byte, so the trace keeps just the first 40 characters.
        SCOPED_TRACE("case " + std::to_string(i) + ": " + ascii(cases[i].reply).substr(0, 40));
        PrinterStatusRecord record = poisonedRecord();
        EXPECT_EQ(queryStatus(served.printer(i), &record), cases[i].expected);
        EXPECT_TRUE(sameBytes(record, poisonedRecord()));
    }
}

TEST(Status, ReplyWhoseOnlyNonzeroByteIsUnmappedIsUsable) {
    Reply reply(protocol::statusReplySize, 0);
    // No entry of replyFields covers this offset, so 0x5A appears nowhere in the expected record.
    // Together with the refused all-zero reply, this shows that the test for emptiness looks at
    // the whole reply and not just at the fields that get copied.
    reply[0x1C] = 0x5A;
    ServedPrinters served({hexReply(reply)});
    PrinterStatusRecord record = poisonedRecord();

    EXPECT_EQ(queryStatus(served.printer(0), &record), (CallOutcome{TRUE, 0}));

    // Mapped fields become zero, including the length, so no data byte is copied and the data area
    // keeps its poison.
    PrinterStatusRecord expected = poisonedRecord();
    for (const protocol::ReplyField& field : protocol::replyFields) {
        std::memset(reinterpret_cast<std::uint8_t*>(&expected) + field.recordOffset, 0, field.size);
    }
    EXPECT_TRUE(sameBytes(record, expected));
}

TEST(Status, DataLengthDecidesHowMuchOfDataIsWritten) {
    std::wstring data;
    // Each byte is written as two hex digits, the letter a and then i modulo 16. Byte 17, for
    // instance, is "a1", which the last loop expects as 0xA0 + 1.
    for (std::size_t i = 0; i < protocol::dataCapacity; ++i) {
        data += L"a" + std::wstring(1, L"0123456789abcdef"[i % 16]);
    }
    // Both replies carry a full data area. The first states a length of 0, so none of it may reach
    // the record; the second leaves the length out and is expected to arrive with the full
    // capacity.
    ServedPrinters served({L"fields:value0=1,dataLength=0,data=" + data, L"fields:data=" + data});

    PrinterStatusRecord none = poisonedRecord();
    EXPECT_EQ(queryStatus(served.printer(0), &none), (CallOutcome{TRUE, 0}));
    EXPECT_EQ(none.dataLength, 0u);
    EXPECT_EQ(std::vector<std::uint8_t>(none.data, none.data + protocol::dataCapacity),
              Reply(protocol::dataCapacity, recordPoison));

    PrinterStatusRecord full = poisonedRecord();
    EXPECT_EQ(queryStatus(served.printer(1), &full), (CallOutcome{TRUE, 0}));
    EXPECT_EQ(full.dataLength, protocol::dataCapacity);
    for (std::size_t i = 0; i < protocol::dataCapacity; ++i) {
        EXPECT_EQ(full.data[i], 0xA0 + i % 16) << "data[" << i << "]";
    }
}

// The printer lookup fails before any pipe is involved, so the error differs from the
// ERROR_FILE_NOT_FOUND that an existing printer without a service gives.
TEST(Status, UnknownPrinterGivesAccessDenied) {
    PrinterStatusRecord record = poisonedRecord();
    EXPECT_EQ(queryStatus(uniqueName(L"no-such-printer"), &record),
              (CallOutcome{FALSE, ERROR_ACCESS_DENIED}));
    EXPECT_TRUE(sameBytes(record, poisonedRecord()));
}

TEST(Status, NoServiceGivesFileNotFoundAfterAboutOneSecond) {
    const TestPrinter printer(uniqueName(L"unserved"), uniqueName(L"unserved-port"));
    PrinterStatusRecord record = poisonedRecord();

    const auto start = Clock::now();
    EXPECT_EQ(queryStatus(printer.name(), &record), (CallOutcome{FALSE, ERROR_FILE_NOT_FOUND}));
    const auto elapsed = Clock::now() - start;
    // The lower bound proves that the call waits for a pipe to appear instead of failing at once,
    // with 100 ms of slack below one second. The upper bound is loose so that a busy machine does
    // not fail the test.
    EXPECT_GE(elapsed, 900ms);
    EXPECT_LE(elapsed, 5000ms);
    EXPECT_TRUE(sameBytes(record, poisonedRecord()));
}

TEST(Status, PortNameThatWouldLeaveThePipeNamespaceIsRefused) {
    // "\\.\pipe\vorndelvarineprinterstatus.x\..\<victim>" would name this pipe,
    // which never answers: a call that connected would not return.
    const std::wstring victim = uniqueName(L"victim");
    const ListeningPipe pipe(L"\\\\.\\pipe\\" + victim);
    const TestPrinter printer(uniqueName(L"climbing"), L"x\\..\\" + victim);
    // Each call holds its own copy of the name and a share of the record. If a call hangs and the
    // assertion below leaves the test, the memory it uses stays valid.
    const auto record = std::make_shared<PrinterStatusRecord>(poisonedRecord());

    std::future<CallOutcome> wide = startCall([name = printer.name(), record] {
        return kadrelLibrary().getVornPrinterStatusW(name.c_str(), record.get());
    });
    std::future<CallOutcome> narrow = startCall([name = ascii(printer.name()), record] {
        return kadrelLibrary().getVornPrinterStatusA(name.c_str(), record.get());
    });
    const bool returned = wide.wait_for(5s) == std::future_status::ready &&
                          narrow.wait_for(5s) == std::future_status::ready;
    // Checked before the assertion on returning, because a call stuck on the victim pipe would
    // otherwise be reported just as a hang. The get() calls come after that assertion since they
    // would block on an unfinished call.
    EXPECT_FALSE(pipe.connected()) << "a call connected to the other pipe";
    ASSERT_TRUE(returned) << "a call did not return";

    EXPECT_EQ(wide.get(), (CallOutcome{FALSE, ERROR_INVALID_NAME}));
    EXPECT_EQ(narrow.get(), (CallOutcome{FALSE, ERROR_INVALID_NAME}));
    EXPECT_TRUE(sameBytes(*record, poisonedRecord()));
}

TEST(Status, NullArgumentsAreRefusedAtOnce) {
    const KadrelLibrary& kadrel = kadrelLibrary();
    PrinterStatusRecord record = poisonedRecord();
    // Neither "printer" nor a service is set up here. An unknown printer would give
    // ERROR_ACCESS_DENIED, so this error shows that the arguments are checked before the name is
    // looked up.
    const CallOutcome refused{FALSE, ERROR_INVALID_PARAMETER};
    EXPECT_EQ(observeCall([&] { return kadrel.getVornPrinterStatusW(nullptr, &record); }), refused);
    EXPECT_EQ(observeCall([&] { return kadrel.getVornPrinterStatusW(L"printer", nullptr); }),
              refused);
    EXPECT_EQ(observeCall([&] { return kadrel.getVornPrinterStatusA(nullptr, &record); }), refused);
    EXPECT_EQ(observeCall([&] { return kadrel.getVornPrinterStatusA("printer", nullptr); }),
              refused);
    EXPECT_TRUE(sameBytes(record, poisonedRecord()));
}

TEST(Status, NarrowNameWithByteE9FindsThePrinterNamedWithUE9) {
    const std::wstring port = uniqueName(L"narrow-port");
    const TestPrinter printer(uniqueName(L"caf\u00e9"), port);
    ServiceProcess service({L"--port", port, L"--status-reply", L"fields:value3=7"});
    std::string narrowName;
    for (const wchar_t c : printer.name()) {
        narrowName += static_cast<char>(c); // U+00E9 becomes the byte 0xE9
    }
    PrinterStatusRecord record = poisonedRecord();

    EXPECT_EQ(observeCall([&] {
                  return kadrelLibrary().getVornPrinterStatusA(narrowName.c_str(), &record);
              }),
              (CallOutcome{TRUE, 0}));
    EXPECT_EQ(record.value3, 7u);
}

TEST(Status, ConcurrentCallersAllGetTheirReplies) {
    constexpr int threads = 16;
    constexpr int callsPerThread = 4;
    ServedPrinters served({L"fields:value3=7,byte1=2,data=0a0b"},
                          // More instances than callers: on Windows a call
                          // that finds every instance busy fails (231 or
                          // 121), and an instance between two callers is
                          // briefly not listening.
                          {L"--instances", std::to_wstring(2 * threads)});
    // Sized before any thread starts and never resized afterwards, so each thread can write to its
    // own row without a lock.
    std::vector<std::array<CallOutcome, callsPerThread>> outcomes(threads);
    std::vector<std::array<PrinterStatusRecord, callsPerThread>> records(threads);
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes t while earlier threads
        // are still running; the rest is shared by reference and outlives the joins.
        callers.emplace_back([&, t] {
            for (int c = 0; c < callsPerThread; ++c) {
                records[t][c] = poisonedRecord();
                outcomes[t][c] = queryStatus(served.printer(0), &records[t][c]);
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // Results are checked after the joins, on the main thread, where the trace applies and no
    // record is still being written. The reply's data=0a0b is two bytes, hence the length of 2.
    for (int t = 0; t < threads; ++t) {
        for (int c = 0; c < callsPerThread; ++c) {
            SCOPED_TRACE("thread " + std::to_string(t) + " call " + std::to_string(c));
            EXPECT_EQ(outcomes[t][c], (CallOutcome{TRUE, 0}));
            EXPECT_EQ(records[t][c].value3, 7u);
            EXPECT_EQ(records[t][c].byte1, 2u);
            EXPECT_EQ(records[t][c].dataLength, 2u);
        }
    }
}

} // namespace
} // namespace kadrel::test
