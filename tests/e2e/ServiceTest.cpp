// The stand-in service itself: what it claims before it says "ready", how it
// admits upload callers when one goes away, and how it reads its command
// line. Callers go through the real DLL; the service runs as a process.
#include "harness/KadrelLibrary.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "tests/e2e/support/ServiceTexts.h"
#include "tests/e2e/support/ToolRun.h"
#include "tests/e2e/support/Uploads.h"
#include "tests/support/ExpectedProtocol.h"
#include "tests/support/PoisonedRecord.h"
#include "tools/common/Handle.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace com::VornDelvarine::test {
namespace {

using kadrel::tools::CallOutcome;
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
    const kadrel::tools::Handle admit(::OpenEventW(EVENT_MODIFY_STATE, FALSE, admitName.c_str()));
    ASSERT_TRUE(admit);

    const ToolRun second = runTool(service, {L"--lifetime", L"10", L"--port", port});
    expectRefusedStart(second, "upload pipe \"" + ascii(protocol::uploadPipeName(port)) + "\"");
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

kadrel::tools::Handle pipeInstance(const std::wstring& name) {
    const HANDLE pipe = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE, 8,
                                           512, 512, 0, nullptr);
    return kadrel::tools::Handle(pipe == INVALID_HANDLE_VALUE ? nullptr : pipe);
}

kadrel::tools::Handle event(const std::wstring& name) {
    return kadrel::tools::Handle(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
}

using NameOf = std::function<std::wstring(const std::wstring& port)>;

struct ClaimCase {
    const char* what;
    std::wstring port;
    std::vector<std::wstring> options; // beside --port
    std::string kind;                  // what the message calls it
    NameOf nameOf;                     // the name it cannot have
    // Makes what stands in the service's way under that name; null: nothing.
    std::function<kadrel::tools::Handle(const std::wstring& name)> obstacle;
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
        return kadrel::tools::Handle(::CreateSemaphoreW(nullptr, 0, 1, name.c_str()));
    };
    const std::vector<ClaimCase> cases = {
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
        {"a backslash in the semaphore's name",
         uniqueName(L"back\\slash"),
         {},
         "upload semaphore",
         protocol::uploadSemaphoreName,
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
        const kadrel::tools::Handle obstacle =
            row.obstacle ? row.obstacle(name) : kadrel::tools::Handle();
        ASSERT_EQ(static_cast<bool>(obstacle), static_cast<bool>(row.obstacle));
        std::vector<std::wstring> arguments = {L"--lifetime", L"10", L"--port", row.port};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        const ToolRun run = runTool(service, arguments);
        expectRefusedStart(run, row.kind + " \"" + ascii(name) + "\"");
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
kadrel::tools::Handle openSemaphore(const std::wstring& port) {
    return kadrel::tools::Handle(
        ::OpenSemaphoreW(SYNCHRONIZE, FALSE, protocol::uploadSemaphoreName(port).c_str()));
}

bool takeTurn(const kadrel::tools::Handle& semaphore) {
    return ::WaitForSingleObject(semaphore.get(), 5000) == WAIT_OBJECT_0;
}

TEST(AdmitTimeout, NextCallerIsAdmittedWhenTheAdmittedOneNeverCalls) {
    const std::wstring port = uniqueName(L"vanished");
    ServiceProcess started({L"--port", port, L"--admit-timeout", L"1"});
    const kadrel::tools::Handle semaphore = openSemaphore(port);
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
    const kadrel::tools::Handle semaphore = openSemaphore(port);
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
    const kadrel::tools::Handle semaphore = openSemaphore(port);
    ASSERT_TRUE(semaphore);
    ASSERT_TRUE(takeTurn(semaphore));
    const HANDLE opened =
        ::CreateFileW(protocol::uploadPipeName(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(opened, INVALID_HANDLE_VALUE) << ::GetLastError();
    kadrel::tools::Handle pipe(opened);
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

struct MistakeCase {
    std::vector<std::wstring> arguments;
    DWORD exitCode;
    std::string message; // after "kadrel-service: "
};

TEST(Service, CommandLineMistakesNameTheOption) {
    const std::vector<MistakeCase> cases = {
        {{L"--bogus"}, 2, "unknown option --bogus"},
        {{L"--port", L"P", L"extra"}, 2, "unexpected argument \"extra\""},
        {{L"--port"}, 2, "--port needs a value"},
        {{L"--port", L"--upload-reply", L"text:x"}, 2, "--port needs a value"},
        {{L"--port", L"P", L"--admit-event", L""}, 2, "--admit-event needs a value"},
        {{}, 2, "no --port given: name at least one port to serve"},
        {{L"--upload-reply", L"text:x", L"--port", L"P"},
         2,
         "--upload-reply must follow a --port NAME: it applies to the port before it"},
        {{L"--admit-timeout", L"5", L"--port", L"P"},
         2,
         "--admit-timeout must follow a --port NAME: it applies to the port before it"},
        {{L"--lifetime", L"abc", L"--port", L"P"},
         2,
         "--lifetime: \"abc\" is not a whole number from 1 to 86400"},
        {{L"--instances", L"65", L"--port", L"P"},
         2,
         "--instances: \"65\" is not a whole number from 1 to 64"},
        {{L"--port", L"P", L"--admit-timeout", L"0"},
         2,
         "--admit-timeout: \"0\" is not a whole number from 1 to 86400"},
        {{L"--port", L"P", L"--admit-timeout", L"1.5"},
         2,
         "--admit-timeout: \"1.5\" is not a whole number from 1 to 86400"},
        {{L"--port", L"P", L"--upload-reply", L"junk"},
         2,
         "--upload-reply: an upload reply is text:TEXT, hex:BYTES or none: \"junk\""},
        {{L"--port", L"P", L"--status-reply", L"fields:bogus=1"},
         2,
         "--status-reply: unknown field: \"bogus\""},
        {{L"--port", L"P", L"--admit-event", L"E", L"--admit-timeout", L"5"},
         2,
         "--admit-timeout does not go with --admit-event (port \"P\"): the event decides every "
         "admission"},
        {{L"--port", L"P", L"--admit-event", L"E", L"--admit-event", L"F"},
         2,
         "--admit-event is given twice for port \"P\""},
        {{L"--lifetime", L"5", L"--lifetime", L"6", L"--port", L"P"},
         2,
         "--lifetime is given twice"},
        {{L"--port", L"P", L"--port", L"P"}, 2, "--port \"P\" is given twice"},
        {{L"--port", L"P", L"--port", L"p"},
         2,
         "--port \"p\" is given twice (as \"P\": pipe names do not tell case apart)"},
        {{L"--signal", L"E", L"--port", L"P"},
         2,
         "--signal takes an event name and no other option"},
        {{L"--signal", uniqueName(L"no-such-event")},
         1,
         "no service waits on the event \"" + ascii(uniqueName(L"no-such-event")) +
             "\": no event has that name"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MistakeCase& row = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + row.message);
        const ToolRun run = runTool(service, row.arguments);
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kadrel-service: " + row.message + "\n" +
                               (row.exitCode == 2 ? "see kadrel-service --help\n" : ""));
    }
}

TEST(Service, SignalSetsTheNamedEvent) {
    const std::wstring name = uniqueName(L"signalled");
    const kadrel::tools::Handle waited = event(name);
    ASSERT_TRUE(waited);
    const ToolRun run = runTool(service, {L"--signal", name});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(::WaitForSingleObject(waited.get(), 0), WAIT_OBJECT_0);
}

TEST(Service, HelpListsEveryOptionAndReportLine) {
    for (const wchar_t* help : {L"--help", L"-h"}) {
        SCOPED_TRACE(ascii(help));
        const ToolRun run = runTool(service, {help});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.err, "");
        for (const char* part :
             {"--port NAME", "--signal EVENT", "--help", "--stop-event EVENT", "--lifetime SECONDS",
              "--instances N", "--upload-reply REPLY", "--status-reply REPLY",
              "--admit-timeout SECONDS", "--admit-event EVENT", "\n  ready",
              "\n  upload port=", "\n  status port=", "\n  readmitted port=",
              "\n  failed exchange port=", "\n  stopped", "exit codes"}) {
            EXPECT_TRUE(contains(run.out, part)) << part;
        }
    }
}

} // namespace
} // namespace com::VornDelvarine::test
