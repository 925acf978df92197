// The stand-in service itself: what it claims before it says "ready", how it
// admits upload callers when one goes away, and how it reads its command
// line. Callers go through the real DLL; the service runs as a process.
#include "base/UniqueHandle.h"
#include "harness/KadrelLibrary.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "harness/ToolRun.h"
#include "tests/support/ServiceTexts.h"
#include "tests/support/Uploads.h"
#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;
using kadrel::tools::observeCall;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::wstring service = L"kadrel-service.exe";

// A service that could not claim what it needs: it says what and why on
// stderr, with the error number, and never gets ready.
void expectRefusedStart(const ToolRun& run, const std::string& named) {
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_FALSE(contains(run.out, "ready")) << run.out;
    EXPECT_TRUE(contains(run.err, "kadrel-service: cannot make the " + named + ": error "))
        << run.err;
}

TEST(Service, SecondServiceForAServedPortEndsWithoutReadyAndTheFirstGoesOnAnswering) {
    const std::wstring port = uniqueName(L"claimed");
    const TestPrinter printer(uniqueName(L"claimed-printer"), port);
    const std::wstring admitName = uniqueName(L"claimed-admit");
    // The first admits only when told, so that an admission by the second
    // would show.
    ServiceProcess first(
        {L"--port", port, L"--admit-event", admitName, L"--status-reply", L"fields:value3=7"});
    const com::VornDelvarine::UniqueHandle admit(
        ::OpenEventW(EVENT_MODIFY_STATE, FALSE, admitName.c_str()));
    ASSERT_TRUE(admit);

    const ToolRun second = runTool(service, {L"--lifetime", L"10", L"--port", port});
    expectRefusedStart(second, "upload pipe " + quotedAscii(protocol::uploadPipeName(port)));
    EXPECT_TRUE(contains(second.err, "another process serves this port")) << second.err;

    std::future<CallOutcome> upload = startUpload(port);
    EXPECT_EQ(upload.wait_for(heldFor), std::future_status::timeout)
        << "the refused service admitted a caller";
    ::SetEvent(admit.get());
    EXPECT_EQ(finishWithin(std::move(upload)), (CallOutcome{TRUE, 0}));
    EXPECT_TRUE(first.waitForLine("upload port=\"" + ascii(port) + "\""));

    PrinterStatusRecord record = poisonedRecord();
    EXPECT_EQ(observeCall([&] {
                  return kadrelLibrary().getVornPrinterStatusW(printer.name().c_str(), &record);
              }),
              (CallOutcome{TRUE, 0}));
    EXPECT_EQ(record.value3, 7u);
    EXPECT_TRUE(first.waitForLine("status port=\"" + ascii(port) + "\""));
}

com::VornDelvarine::UniqueHandle pipeInstance(const std::wstring& name) {
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 8,
                                           512, 512, 0, nullptr);
    return com::VornDelvarine::UniqueHandle(pipe == INVALID_HANDLE_VALUE ? nullptr : pipe);
}

com::VornDelvarine::UniqueHandle event(const std::wstring& name) {
    return com::VornDelvarine::UniqueHandle(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
}

using NameOf = std::function<std::wstring(const std::wstring& port)>;

struct ClaimCase {
    const char* what;
    std::wstring port;
    std::vector<std::wstring> options; // beside --port
    std::string kind;                  // what the message calls it
    NameOf nameOf;                     // the name it cannot have
    // Makes what stands in the service's way under that name; null: nothing.
    std::function<com::VornDelvarine::UniqueHandle(const std::wstring& name)> obstacle;
    std::string why; // the service's reading of the error
};

TEST(Service, NamesWhatItCannotClaimAndNeverGetsReady) {
    std::wstring longPort = uniqueName(L"long-");
    longPort.resize(300, L'p');
    const std::wstring admitName = uniqueName(L"taken-admit");
    const std::wstring stopName = uniqueName(L"taken-stop");
    const NameOf admitEvent = [admitName](const std::wstring&) { return admitName; };
    const NameOf stopEvent = [stopName](const std::wstring&) { return stopName; };
    const auto semaphore = [](const std::wstring& name) {
        return com::VornDelvarine::UniqueHandle(::CreateSemaphoreW(nullptr, 0, 1, name.c_str()));
    };
    const std::vector<ClaimCase> cases = {
        // Windows refuses the service's first instance of the pipe
        // (FILE_FLAG_FIRST_PIPE_INSTANCE); Wine 8 ignores the flag, and the
        // service counts the pipe's instances itself. The case holds on both.
        {"another process has an instance of the status pipe",
         uniqueName(L"held-status"),
         {},
         "status pipe",
         protocol::statusPipeName,
         pipeInstance,
         "another process serves this port"},
        {"an event has the semaphore's name",
         uniqueName(L"event-semaphore"),
         {},
         "upload semaphore",
         protocol::uploadSemaphoreName,
         event,
         "the name belongs to an object of another kind"},
        {"a pipe name longer than the system allows",
         longPort,
         {},
         "upload pipe",
         protocol::uploadPipeName,
         nullptr,
         ""},
        {"the admit event exists already",
         uniqueName(L"admit-taken"),
         {L"--admit-event", admitName},
         "admit event",
         admitEvent,
         event,
         "an event of that name exists already"},
        {"a semaphore has the stop event's name",
         uniqueName(L"stop-taken"),
         {L"--stop-event", stopName},
         "stop event",
         stopEvent,
         semaphore,
         "the name belongs to an object of another kind"},
    };
    for (const ClaimCase& row : cases) {
        SCOPED_TRACE(row.what);
        const std::wstring name = row.nameOf(row.port);
        const com::VornDelvarine::UniqueHandle obstacle =
            row.obstacle ? row.obstacle(name) : com::VornDelvarine::UniqueHandle();
        ASSERT_EQ(static_cast<bool>(obstacle), static_cast<bool>(row.obstacle));
        std::vector<std::wstring> arguments = {L"--lifetime", L"10", L"--port", row.port};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const ToolRun run = runTool(service, arguments);
        expectRefusedStart(run, row.kind + " " + quotedAscii(name));
        EXPECT_TRUE(contains(run.err, row.why)) << run.err;
    }
}

TEST(Service, OpensTheSemaphoreThatAWaitingCallerMade) {
    const std::wstring port = uniqueName(L"waited");
    // With no service yet, the caller makes the semaphore with count 0 and waits.
    std::future<CallOutcome> upload = startUpload(port);
    ASSERT_EQ(upload.wait_for(heldFor), std::future_status::timeout);
    ServiceProcess started({L"--port", port});
    EXPECT_EQ(finishWithin(std::move(upload)), (CallOutcome{TRUE, 0}));
}

// The service's semaphore for a port, as a caller that takes its turn and
// then does as the test says.
com::VornDelvarine::UniqueHandle openSemaphore(const std::wstring& port) {
    return com::VornDelvarine::UniqueHandle(
        ::OpenSemaphoreW(SYNCHRONIZE, FALSE, protocol::uploadSemaphoreName(port).c_str()));
}

bool takeTurn(const com::VornDelvarine::UniqueHandle& semaphore) {
    return ::WaitForSingleObject(semaphore.get(), 5000) == WAIT_OBJECT_0;
}

TEST(AdmitTimeout, NextCallerIsAdmittedWhenTheAdmittedOneNeverCalls) {
    const std::wstring port = uniqueName(L"vanished");
    ServiceProcess started({L"--port", port, L"--admit-timeout", L"1"});
    const com::VornDelvarine::UniqueHandle semaphore = openSemaphore(port);
    ASSERT_TRUE(semaphore);
    // The service admitted a caller at start: this one takes the turn and
    // goes away without calling.
    ASSERT_TRUE(takeTurn(semaphore));
    const auto taken = Clock::now();

    std::future<CallOutcome> upload = startUpload(port);
    EXPECT_EQ(upload.wait_for(heldFor), std::future_status::timeout)
        << "the next caller was admitted while the turn was still held";
    EXPECT_EQ(finishWithin(std::move(upload)), (CallOutcome{TRUE, 0}));
    EXPECT_GE(Clock::now() - taken, 900ms);

    const std::string readmitted = "readmitted port=\"" + ascii(port) + "\"";
    const std::string uploaded = "upload port=\"" + ascii(port) + "\"";
    ASSERT_TRUE(started.waitForLine(uploaded));
    const std::vector<std::string> lines = started.lines();
    std::vector<std::string> seen;
    for (const std::string& line : lines) {
        if (line.rfind(readmitted, 0) == 0 || line.rfind(uploaded, 0) == 0) {
            seen.push_back(line.substr(0, line.find(' ')));
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"readmitted", "upload"}));
}

TEST(AdmitTimeout, CountsFromTheTakeNotFromTheRelease) {
    const std::wstring port = uniqueName(L"late-taker");
    ServiceProcess started({L"--port", port, L"--admit-timeout", L"2"});
    const com::VornDelvarine::UniqueHandle semaphore = openSemaphore(port);
    ASSERT_TRUE(semaphore);
    // The turn given at start lies unclaimed for longer than the timeout:
    // nobody holds it, so there is nothing to give again. It is taken at
    // 1.75 timeouts: a timer that restarts at each timeout runs out while
    // the turn is used.
    ::Sleep(3500);
    ASSERT_TRUE(takeTurn(semaphore));
    std::future<CallOutcome> next = startUpload(port);
    // A caller that uses its turn within the timeout keeps it to itself,
    // however long the turn waited for it.
    EXPECT_EQ(next.wait_for(1s), std::future_status::timeout)
        << "the next caller was admitted while the turn was in use";
    const std::uint64_t request[2] = {0, 0};
    char reply[protocol::uploadReplyCapacity] = {};
    DWORD read = 0;
    ASSERT_TRUE(::CallNamedPipeW(protocol::uploadPipeName(port).c_str(),
                                 const_cast<std::uint64_t*>(request), sizeof(request), reply,
                                 sizeof(reply), &read, 5000))
        << ::GetLastError();
    EXPECT_EQ(std::string(reply, read), protocol::uploadDone);
    // The served upload admits the next caller.
    EXPECT_EQ(finishWithin(std::move(next)), (CallOutcome{TRUE, 0}));

    started.stop();
    for (const std::string& line : started.lines()) {
        EXPECT_NE(line.rfind("readmitted", 0), 0u) << line;
    }
}

// A caller that has connected to the upload pipe is using its turn, however
// long it takes over its request: the turn does not lapse under it.
TEST(AdmitTimeout, ATurnWhoseCallerIsConnectedDoesNotLapse) {
    const std::wstring port = uniqueName(L"slow-caller");
    ServiceProcess started({L"--port", port, L"--admit-timeout", L"1"});
    const com::VornDelvarine::UniqueHandle semaphore = openSemaphore(port);
    ASSERT_TRUE(semaphore);
    ASSERT_TRUE(takeTurn(semaphore));
    const HANDLE opened =
        ::CreateFileW(protocol::uploadPipeName(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(opened, INVALID_HANDLE_VALUE) << ::GetLastError();
    com::VornDelvarine::UniqueHandle pipe(opened);
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(::SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr));

    // Connected, the request not yet sent, for longer than the timeout.
    std::future<CallOutcome> next = startUpload(port);
    EXPECT_EQ(next.wait_for(2s), std::future_status::timeout)
        << "the next caller was admitted while the turn was in use";
    const std::uint64_t request[2] = {0, 0};
    char reply[protocol::uploadReplyCapacity] = {};
    DWORD bytes = 0;
    ASSERT_TRUE(::TransactNamedPipe(pipe.get(), const_cast<std::uint64_t*>(request),
                                    sizeof(request), reply, sizeof(reply), &bytes, nullptr))
        << ::GetLastError();
    EXPECT_EQ(std::string(reply, bytes), protocol::uploadDone);
    pipe.reset();
    // The served upload admits the next caller.
    EXPECT_EQ(finishWithin(std::move(next)), (CallOutcome{TRUE, 0}));

    started.stop();
    for (const std::string& line : started.lines()) {
        EXPECT_NE(line.rfind("readmitted", 0), 0u) << line;
    }
}

// A request sent to the pipe by hand: the reply, or an empty one when the
// pipe call failed (the test then fails).
std::string callByHand(const std::wstring& pipe, const std::string& request) {
    char reply[512];
    DWORD bytes = 0;
    if (!::CallNamedPipeW(pipe.c_str(), const_cast<char*>(request.data()),
                          static_cast<DWORD>(request.size()), reply, sizeof(reply), &bytes, 5000)) {
        ADD_FAILURE() << "CallNamedPipeW failed, error " << ::GetLastError();
        return {};
    }
    return std::string(reply, bytes);
}

// Requests no library caller makes: each is answered, the status request
// after its rest is read and dropped, a wrong upload request with "refused".
TEST(Service, AnswersRequestsOfTheWrongFormAndSaysWhatItGot) {
    const std::wstring port = uniqueName(L"wrong-forms");
    ServiceProcess started(
        {L"--port", port, L"--status-reply", L"fields:value3=7", L"--upload-reply", L"text:ok"});
    const std::string quotedPort = "port=\"" + ascii(port) + "\"";
    // An address that no process maps.
    const std::uint64_t unmapped = 0x10;
    std::string unreadable(16, '\0');
    std::memcpy(unreadable.data(), &unmapped, sizeof(unmapped));
    const struct {
        const char* what;
        bool upload;
        std::string request;
        std::size_t replySize;
        std::string reply; // for an upload
        std::string reported;
    } cases[] = {
        {"a status request of 600 bytes", false, std::string(600, 's'), protocol::statusReplySize,
         "", "status " + quotedPort + " request=\"" + std::string(512, 's') + "\" truncated"},
        {"an upload request of 8 bytes", true, std::string(8, '\0'), 7, "refused",
         "upload " + quotedPort + " refused request-size=8"},
        {"an upload request of 100 bytes", true, std::string(100, '\0'), 7, "refused",
         "upload " + quotedPort + " refused request-size=>64"},
        {"an upload whose file path cannot be read", true, unreadable, 7, "refused",
         "upload " + quotedPort + " file=refused parameter=null"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        const std::wstring pipe =
            row.upload ? protocol::uploadPipeName(port) : protocol::statusPipeName(port);
        const std::string reply = callByHand(pipe, row.request);
        EXPECT_EQ(reply.size(), row.replySize);
        if (row.upload) {
            EXPECT_EQ(reply, row.reply);
        }
        EXPECT_TRUE(started.waitForLine(row.reported)) << "no line " << row.reported;
    }
}

// The program itself: its code is tested in process (tests/tools/service);
// here, that a mistake reaches standard error with the exit code, and help
// standard output.
TEST(Service, AMistakeAndHelpReachTheStandardStreams) {
    const ToolRun mistake = runTool(service, {L"--port", L"P", L"extra"});
    EXPECT_FALSE(mistake.timedOut);
    EXPECT_EQ(mistake.exitCode, 2u);
    EXPECT_EQ(mistake.out, "");
    EXPECT_EQ(mistake.err,
              "kadrel-service: unexpected argument \"extra\"\nsee kadrel-service --help\n");

    const ToolRun help = runTool(service, {L"--help"});
    EXPECT_EQ(help.exitCode, 0u);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(contains(help.out, "usage:\n  kadrel-service [GLOBAL OPTIONS] --port NAME"))
        << help.out;
}

} // namespace
} // namespace kadrel::test
