// Many callers at once against a service that answers some of them badly and
// is restarted while they call. The library's code is linked in, so that the
// framework's object count can be read.
#include "kadrel.h"

#include "harness/ObjectHeapProbe.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "tests/support/ServiceTexts.h"
#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;
using kadrel::tools::observeCall;

using Bytes = std::vector<std::uint8_t>;

constexpr int callerCount = 8;
// Each caller queries a printer of its own and uploads to that printer's
// port, so each pipe has one caller at a time. A CallNamedPipeW that finds
// every instance of a pipe busy waits once for one to listen and tries once
// more: it fails with ERROR_SEM_TIMEOUT (121) when the wait ran out, or with
// ERROR_PIPE_BUSY (231) when another caller took the instance first, and the
// library, as designed, does not try again. Windows documents this; Wine has
// not shown it here. So every pipe has more instances than callers, and a
// call outside the restart always finds one listening: the instance that
// served a caller's last call may still be disconnecting when the next one
// comes. Those two errors count as unanswered only during the restart, when
// the stopping service's instances no longer listen.
constexpr int instancesPerPipe = 4;
constexpr int statusCallsPerCaller = 240;
constexpr int uploadEvery = 2; // an upload after every second status query
// Within the test's time limit, so that a run that stalls reports how far it
// got instead of being stopped without a word.
constexpr ULONGLONG allCallsWithinMs = 30 * 1000;

// Copies the value in the machine's byte order, little-endian on Windows, so 0x00020301 lands as
// 01 03 02 00. memcpy also copes with an unaligned offset; the caller must keep offset + 4 within
// the reply.
void putDword(Bytes& reply, std::size_t offset, std::uint32_t value) {
    std::memcpy(reply.data() + offset, &value, sizeof(value));
}

// A usable status reply by its contents, sent as the service's bytes and
// expected as the caller's record.
struct StatusContents {
    std::array<std::uint32_t, protocol::valueFieldCount> values;
    std::uint8_t byte0;
    std::uint8_t byte1;
    Bytes data;
};

// Lays the contents out at the offsets the expected protocol gives. Neither the copy here nor the
// one in recordOf() checks its room, so the data must stay within protocol::dataCapacity.
Bytes replyBytesOf(const StatusContents& contents) {
    Bytes reply(protocol::statusReplySize, 0);
    for (std::size_t i = 0; i < protocol::valueFieldCount; ++i) {
        putDword(reply, protocol::replyFields[i].replyOffset, contents.values[i]);
    }
    reply[protocol::replyField("byte0").replyOffset] = contents.byte0;
    reply[protocol::replyField("byte1").replyOffset] = contents.byte1;
    putDword(reply, protocol::replyField("dataLength").replyOffset,
             static_cast<std::uint32_t>(contents.data.size()));
    std::copy(contents.data.begin(), contents.data.end(), reply.begin() + protocol::dataOffset);
    // Bytes the record does not take: they must not show up in it.
    reply[0x1C] = 0xA1;
    reply[0x7A] = 0xA2;
    return reply;
}

// Starts from the poison, so that bytes the library must leave alone, such as data beyond
// dataLength, are expected to keep it and a stray write shows in the comparison.
PrinterStatusRecord recordOf(const StatusContents& contents) {
    static_assert(offsetof(PrinterStatusRecord, value16) == 16 * sizeof(DWORD));
    PrinterStatusRecord record = poisonedRecord();
    // The assertion puts value16 right after sixteen DWORDs, at byte 64, so one copy starting at
    // value0 fills the value fields in order.
    std::memcpy(&record.value0, contents.values.data(), sizeof(contents.values));
    record.byte0 = contents.byte0;
    record.byte1 = contents.byte1;
    record.dataLength = static_cast<DWORD>(contents.data.size());
    std::copy(contents.data.begin(), contents.data.end(), record.data);
    return record;
}

// Gives each caller and salt values of their own, so that a reply delivered to the wrong caller or
// out of turn does not match. For caller 2 with salt 3 the first value is 2 * 0x10000 + 3 * 0x100
// + 0 + 1 = 0x20301.
StatusContents contentsFor(int caller, std::uint32_t salt, std::size_t dataLength) {
    StatusContents contents{};
    for (std::size_t i = 0; i < contents.values.size(); ++i) {
        contents.values[i] = static_cast<std::uint32_t>(caller) * 0x10000 + salt * 0x100 +
                             static_cast<std::uint32_t>(i) + 1;
    }
    contents.byte0 = static_cast<std::uint8_t>(0x40 + caller);
    contents.byte1 = static_cast<std::uint8_t>(salt);
    // The data counts up from caller * 16: caller 3 gets 0x30, 0x31, 0x32 and so on, cut to a
    // byte.
    for (std::size_t i = 0; i < dataLength; ++i) {
        contents.data.push_back(static_cast<std::uint8_t>(caller * 16 + i));
    }
    return contents;
}

// One reply the service sends, and what the caller must see for it.
struct Answer {
    std::wstring reply; // as the service's --status-reply or --upload-reply takes it
    CallOutcome outcome;
    PrinterStatusRecord record; // poison where the record must stay untouched
};

// The position in this list is the index that checkCaller() looks up from the service's lines, so
// the list and the command line must keep the same order. Usable replies stand among the bad ones,
// so a failure that spoils a later call shows.
std::vector<Answer> statusAnswersFor(int caller) {
    const PrinterStatusRecord untouched = poisonedRecord();
    Bytes longData = replyBytesOf(contentsFor(caller, 4, protocol::dataCapacity));
    // Only the length field is spoilt: it claims one byte more than dataCapacity, while the reply
    // keeps its proper size.
    putDword(longData, protocol::replyField("dataLength").replyOffset,
             static_cast<std::uint32_t>(protocol::dataCapacity + 1));
    // A reply of zeros alone is expected to fail with ERROR_NOT_READY, but a single nonzero byte
    // makes it usable, even one that no field of the record takes.
    Bytes unmappedOnly(protocol::statusReplySize, 0);
    unmappedOnly[0x1C] = 0x77;
    PrinterStatusRecord zeros = poisonedRecord();
    // Only the bytes before `reserved` and dataLength are expected to become 0. `reserved` keeps
    // its poison, so clearing the whole record would count as a mismatch.
    std::memset(&zeros, 0, offsetof(PrinterStatusRecord, reserved));
    zeros.dataLength = 0;
    return {
        {hexReply(replyBytesOf(contentsFor(caller, 1, 5))),
         {TRUE, 0},
         recordOf(contentsFor(caller, 1, 5))},
        {hexReply(Bytes(protocol::statusReplySize - 1, 0x5A)), {FALSE, ERROR_NOT_READY}, untouched},
        {hexReply(Bytes(protocol::statusReplySize, 0)), {FALSE, ERROR_NOT_READY}, untouched},
        {hexReply(Bytes(200, 0x33)), {FALSE, ERROR_MORE_DATA}, untouched},
        {hexReply(longData), {FALSE, ERROR_NOT_READY}, untouched},
        {hexReply(replyBytesOf(contentsFor(caller, 2, protocol::dataCapacity))),
         {TRUE, 0},
         recordOf(contentsFor(caller, 2, protocol::dataCapacity))},
        {L"hex:", {FALSE, ERROR_NOT_READY}, untouched},
        {hexReply(unmappedOnly), {TRUE, 0}, zeros},
        {hexReply(replyBytesOf(contentsFor(caller, 3, 0))),
         {TRUE, 0},
         recordOf(contentsFor(caller, 3, 0))},
    };
}

// The expected outcome covers the last error of successful calls too: some replies give TRUE with
// 0, others TRUE with 1. An upload has no record, so `none` is the same poison that callAsCaller()
// puts into the log entry, and checkCaller() can compare both kinds of call alike.
std::vector<Answer> uploadAnswers() {
    const PrinterStatusRecord none = poisonedRecord();
    return {
        {L"text:finish", {TRUE, 0}, none},
        {L"hex:66696e69736800", {TRUE, 0}, none},
        {L"text:fin", {TRUE, 0}, none},
        {L"text:finished", {TRUE, 1}, none},
        {L"none", {FALSE, ERROR_NOT_READY}, none},
        {L"text:done", {TRUE, 1}, none},
        {hexReply(Bytes(protocol::uploadReplyCapacity + 1, 0x66)), {FALSE, ERROR_MORE_DATA}, none},
    };
}

// Errors of a call that the service never answered: it was stopping, or not
// there yet. Only calls made while the service was being restarted may see them.
// A service that goes away without replying gives ERROR_BROKEN_PIPE on
// Windows and ERROR_PIPE_NOT_CONNECTED under Wine.
bool isUnanswered(const CallOutcome& outcome) {
    if (outcome.result) {
        return false;
    }
    switch (outcome.lastError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_BROKEN_PIPE:
    case ERROR_BAD_PIPE:
    case ERROR_PIPE_BUSY:
    case ERROR_SEM_TIMEOUT:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return true;
    default:
        return false;
    }
}

std::string describe(const CallOutcome& outcome) {
    return std::to_string(outcome.result) + "/" + std::to_string(outcome.lastError);
}

// One logged call. Its two times come from the same clock as those of the restart, so that
// checkCaller() can tell whether the two overlapped.
struct Call {
    bool upload;
    CallOutcome outcome;
    ULONGLONG startMs;
    ULONGLONG endMs;
    std::wstring file; // uploads: the file text sent
    PrinterStatusRecord record;
};

// What the service reported for one port, in the order it served.
struct Served {
    std::vector<std::size_t> statusReplies;
    // Grows together with uploadFiles: the same index in both is the same upload.
    std::vector<std::size_t> uploadReplies;
    std::vector<std::string> uploadFiles;
};

// Appends the lines of one port to `served`. The prefixes include the port's closing quote, so a
// port whose name ends in -1 would not also take the lines of one ending in -10.
void collect(const std::vector<std::string>& lines, const std::wstring& port, Served& served) {
    const std::string statusPrefix = "status port=\"" + ascii(port) + "\" ";
    const std::string uploadPrefix = "upload port=\"" + ascii(port) + "\" file=\"";
    for (const std::string& line : lines) {
        // The last note in the line counts, so the same words inside an earlier text do no harm. 7
        // is the length of " reply=", and stoul reads digits from there up to the first other
        // character.
        const std::size_t note = line.rfind(" reply=");
        if (note == std::string::npos) {
            continue;
        }
        const std::size_t index = std::stoul(line.substr(note + 7));
        if (line.compare(0, statusPrefix.size(), statusPrefix) == 0) {
            served.statusReplies.push_back(index);
        } else if (line.compare(0, uploadPrefix.size(), uploadPrefix) == 0) {
            served.uploadReplies.push_back(index);
            // The prefix ends with the file's opening quote, so the search starts at the first
            // character of the text. The names sent by callAsCaller() hold no quotes, so the next
            // quote is the closing one.
            const std::size_t fileEnd = line.find('"', uploadPrefix.size());
            served.uploadFiles.push_back(
                line.substr(uploadPrefix.size(), fileEnd - uploadPrefix.size()));
        }
    }
}

class ServiceStress : public ::testing::Test {
protected:
    ServiceStress() {
        for (int c = 0; c < callerCount; ++c) {
            ports.push_back(uniqueName(L"stress-port-" + std::to_wstring(c)));
            printers.push_back(std::make_unique<TestPrinter>(
                uniqueName(L"stress-printer-" + std::to_wstring(c)), ports.back()));
            statusAnswers.push_back(statusAnswersFor(c));
        }
        serviceArguments = {L"--instances", std::to_wstring(instancesPerPipe)};
        for (int c = 0; c < callerCount; ++c) {
            serviceArguments.insert(serviceArguments.end(), {L"--port", ports[c]});
            for (const Answer& answer : statusAnswers[c]) {
                serviceArguments.insert(serviceArguments.end(), {L"--status-reply", answer.reply});
            }
            for (const Answer& answer : uploads) {
                serviceArguments.insert(serviceArguments.end(), {L"--upload-reply", answer.reply});
            }
        }
    }

    // The body of one caller's thread. It makes its calls strictly one after another on a port of
    // its own, so the n-th answered call of a kind can be paired with the n-th reply the service
    // reported for that port.
    void callAsCaller(int caller) {
        std::vector<Call>& log = calls[caller];
        // Room for 480 entries where 240 + 120 are made, so the log does not grow in the middle of
        // the run.
        log.reserve(statusCallsPerCaller * 2);
        const std::wstring& printer = printers[caller]->name();
        for (int i = 0; i < statusCallsPerCaller; ++i) {
            // The start time is taken before the call and the end time after it, so the logged
            // span is never shorter than the call itself.
            Call status{false, {}, ::GetTickCount64(), 0, {}, poisonedRecord()};
            status.outcome =
                observeCall([&] { return GetVornPrinterStatusW(printer.c_str(), &status.record); });
            status.endMs = ::GetTickCount64();
            log.push_back(status);
            ++callsDone;
            if (i % uploadEvery == 0) {
                Call upload{true, {}, ::GetTickCount64(), 0, {}, poisonedRecord()};
                // Caller and round make the text unique, so checkCaller() can tell whether the
                // service read this very call's text.
                upload.file =
                    L"stress-" + std::to_wstring(caller) + L"-" + std::to_wstring(i) + L".prn";
                upload.outcome = observeCall([&] {
                    return SetUploadFileW(ports[caller].c_str(), upload.file.c_str(), L"copies=1");
                });
                upload.endMs = ::GetTickCount64();
                log.push_back(upload);
                ++callsDone;
            }
        }
        // Raised after the last log entry, so once all callers are counted the joins have next to
        // nothing to wait for.
        ++callersDone;
    }

    // Each caller's calls, in order, against what the service reported for
    // its port: every answered call got the next reply of its kind and saw
    // exactly what that reply means; an unanswered one came while the service
    // was being restarted; no reply went unseen.
    void checkCaller(int caller, const Served& served) {
        SCOPED_TRACE("caller " + std::to_string(caller));
        std::size_t nextStatus = 0;
        std::size_t nextUpload = 0;
        int mismatches = 0;
        // A fault shows in the first few calls it touches; the rest is noise.
        for (std::size_t i = 0; i < calls[caller].size() && mismatches < 3; ++i) {
            const Call& call = calls[caller][i];
            const std::string what = std::string(call.upload ? "upload" : "status") + " call " +
                                     std::to_string(i) + " gave " + describe(call.outcome);
            const bool untouchedRecord = sameBytes(call.record, untouched);
            if (isUnanswered(call.outcome)) {
                ++unanswered;
                // The call must overlap the restart. With a restart from 5000 to 5400, a call from
                // 4990 to 5010 passes and one from 5420 to 5430 does not. Equal times pass, since
                // the tick count is coarse.
                if (call.startMs > restartEndMs || call.endMs < restartStartMs ||
                    !untouchedRecord) {
                    ++mismatches;
                    ADD_FAILURE() << what << " outside the restart or with the record touched";
                }
                // Neither position moves on, because no reply belongs to this call.
                continue;
            }
            const std::vector<std::size_t>& replies =
                call.upload ? served.uploadReplies : served.statusReplies;
            std::size_t& next = call.upload ? nextUpload : nextStatus;
            // Ends only this caller's check; the test goes on with the next caller.
            ASSERT_LT(next, replies.size()) << what << " with no reply sent";
            const std::size_t reply = replies[next];
            // at() throws if the service names an index that the list does not have.
            const Answer& answer =
                call.upload ? uploads.at(reply) : statusAnswers[caller].at(reply);
            const bool rightFile = !call.upload || served.uploadFiles[next] == ascii(call.file);
            const bool rightRecord = sameBytes(call.record, answer.record);
            ++next;
            if (!(call.outcome == answer.outcome) || !rightFile || !rightRecord) {
                ++mismatches;
                ADD_FAILURE() << what << " for reply " << reply << " (expected "
                              << describe(answer.outcome) << ")"
                              << (rightFile ? "" : ", the service read another file text")
                              << (rightRecord ? ""
                                              : ", the record neither filled right nor untouched");
            }
        }
        // After a mismatch the loop may have stopped early, so leftover replies mean something
        // only without one.
        if (mismatches == 0) {
            EXPECT_EQ(nextStatus, served.statusReplies.size()) << "status replies no call saw";
            EXPECT_EQ(nextUpload, served.uploadReplies.size()) << "upload replies no call saw";
        }
    }

    std::vector<std::wstring> ports;
    std::vector<std::unique_ptr<TestPrinter>> printers;
    std::vector<std::vector<Answer>> statusAnswers;
    const std::vector<Answer> uploads = uploadAnswers();
    const PrinterStatusRecord untouched = poisonedRecord();
    std::vector<std::wstring> serviceArguments;

    // One empty log per caller: an int does not convert to a log, so the braces give the count and
    // not an element.
    std::vector<std::vector<Call>> calls{callerCount};
    std::atomic<int> callsDone{0};
    std::atomic<int> callersDone{0};
    ULONGLONG restartStartMs = 0;
    ULONGLONG restartEndMs = 0;
    int unanswered = 0;
};

TEST_F(ServiceStress, EveryCallMatchesWhatTheServiceDidAcrossARestart) {
    // 8 * (240 + 240 / 2) = 2880. The uploads come at i = 0, 2, ... 238, so the division is exact
    // only while uploadEvery divides statusCallsPerCaller.
    constexpr int totalCalls =
        callerCount * (statusCallsPerCaller + statusCallsPerCaller / uploadEvery);
    // An optional, so that the restart can put a second process in the place of the first.
    std::optional<ServiceProcess> service(std::in_place, serviceArguments);
    // Made before the first caller starts, so that the counts at the end cover every status query.
    ObjectHeapProbe objects;

    std::vector<std::thread> callers;
    for (int c = 0; c < callerCount; ++c) {
        callers.emplace_back([this, c] { callAsCaller(c); });
    }
    const ULONGLONG deadline = ::GetTickCount64() + allCallsWithinMs;
    // Both waits share one deadline, so time spent before the restart is missing after it.
    const auto waitUntil = [&](auto done) {
        while (!done()) {
            if (::GetTickCount64() > deadline) {
                // A caller that never returns cannot be joined: report and end.
                std::fprintf(stderr,
                             "ServiceStress: calls did not finish within %llu ms (%d of %d)\n",
                             allCallsWithinMs, callsDone.load(), totalCalls);
                // std::_Exit runs no destructors and need not flush, so the output is flushed
                // first. Leaving the test normally would destroy threads that can still be joined,
                // which calls std::terminate.
                std::fflush(nullptr);
                std::_Exit(1);
            }
            ::Sleep(20);
        }
    };

    // Restarts at about half of the calls, 1440, so that both processes get work from the callers.
    waitUntil([&] { return callsDone >= totalCalls / 2; });
    restartStartMs = ::GetTickCount64();
    service->stop();
    // A copy, taken before emplace() destroys the first process object.
    const std::vector<std::string> firstLines = service->lines();
    service.emplace(serviceArguments);
    restartEndMs = ::GetTickCount64();

    waitUntil([&] { return callersDone == callerCount; });
    for (std::thread& caller : callers) {
        caller.join();
    }
    service->stop();
    const std::vector<std::string> secondLines = service->lines();

    int statusCalls = 0;
    for (int c = 0; c < callerCount; ++c) {
        Served before;
        Served after;
        collect(firstLines, ports[c], before);
        collect(secondLines, ports[c], after);
        // Without answers from both processes a caller would prove nothing about the restart.
        EXPECT_FALSE(before.statusReplies.empty() || after.statusReplies.empty())
            << "caller " << c << " did not call across the restart";
        // The first process was stopped before the second was made, so appending keeps the order
        // in which the replies were served.
        Served all = before;
        all.statusReplies.insert(all.statusReplies.end(), after.statusReplies.begin(),
                                 after.statusReplies.end());
        all.uploadReplies.insert(all.uploadReplies.end(), after.uploadReplies.begin(),
                                 after.uploadReplies.end());
        all.uploadFiles.insert(all.uploadFiles.end(), after.uploadFiles.begin(),
                               after.uploadFiles.end());
        checkCaller(c, all);
        for (const Call& call : calls[c]) {
            // Unanswered queries count as well. 8 * 240 = 1920 queries must therefore show as 3840
            // allocations below.
            statusCalls += call.upload ? 0 : 1;
        }
    }

    // Each status query makes the printer object and its information buffer,
    // and every one of them is gone again.
    EXPECT_EQ(objects.allocations(), 2u * statusCalls);
    // Compared with the measured allocations and not the expected number, so a leak is reported
    // apart from a wrong count.
    EXPECT_EQ(objects.frees(), objects.allocations());
    std::printf("%d calls, %d unanswered during the restart (%llu ms)\n", totalCalls, unanswered,
                restartEndMs - restartStartMs);
}

} // namespace
} // namespace kadrel::test
