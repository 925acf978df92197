// The service's command line, parsed and answered in process: each mistake
// named with the option, what a port gets by default, help, and --signal.
#include "tests/tools/service/ServiceRun.h"

#include "base/UniqueHandle.h"
#include "tools/common/Utf8.h"
#include "tools/service/ServiceOptions.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

using com::VornDelvarine::UniqueHandle;

Command parsed(const std::vector<std::wstring>& arguments) {
    const std::vector<const wchar_t*> argv =
        kadrel::test::argumentVector(L"kadrel-service", arguments);
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

struct MistakeCase {
    std::vector<std::wstring> arguments;
    DWORD exitCode;
    std::string message; // after "kadrel-service: "
};

TEST(ServiceCommandLine, MistakesNameTheOption) {
    const std::wstring noSuchEvent = uniqueName(L"no-such-event");
    const std::vector<MistakeCase> cases = {
        {{L"--bogus"}, 2, "unknown option \"--bogus\""},
        // Shown as every name is: nothing in it reorders the line.
        {{L"--bo\u202Egus"}, 2, "unknown option \"--bo<U+202E>gus\""},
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
         "--lifetime: \"abc\" is not SECONDS, a number above 0 and at most 86400 such as 2 or "
         "0.5"},
        {{L"--lifetime=1e3", L"--port", L"P"},
         2,
         "--lifetime: \"1e3\" is not SECONDS, a number above 0 and at most 86400 such as 2 or "
         "0.5"},
        {{L"--instances", L"65", L"--port", L"P"},
         2,
         "--instances: \"65\" is not a whole number from 1 to 64"},
        {{L"--port", L"P", L"--admit-timeout", L"0"},
         2,
         "--admit-timeout: \"0\" is not SECONDS, a number above 0 and at most 86400 such as 2 "
         "or 0.5"},
        {{L"--port", L"P", L"--admit-timeout", L"1.5s"},
         2,
         "--admit-timeout: \"1.5s\" is not SECONDS, a number above 0 and at most 86400 such as "
         "2 or 0.5"},
        {{L"--port="}, 2, "--port needs a value"},
        {{L"--help=yes"}, 2, "--help takes no value"},
        {{L"--signal=E", L"--port", L"P"}, 2, "--signal takes an event name and no other option"},
        {{L"--port=P", L"--signal=E"}, 2, "--signal takes an event name and no other option"},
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
        // CLI11 alone would read these otherwise: "--port=" and the next
        // argument as its value, "-hx" as -h and -x, "=true" as a flag's
        // value, and every option before the first mistake after it.
        // (With a lifetime, so that a service that took the port ends.)
        {{L"--port=", L"P", L"--lifetime", L"0.1"}, 2, "--port needs a value"},
        {{L"-hx"}, 2, "unknown option \"-hx\""},
        {{L"--help=true"}, 2, "--help takes no value"},
        {{L"--bogus", L"--port"}, 2, "unknown option \"--bogus\""},
        {{L"--port", L"P", L"extra", L"--lifetime"}, 2, "unexpected argument \"extra\""},
        {{L"--lifetime", L"5", L"--lifetime"}, 2, "--lifetime is given twice"},
        {{L"--signal", L"E", L"--help"}, 2, "--signal takes an event name and no other option"},
        {{L"--port", L"P", L"--", L"x"}, 2, "unknown option \"--\""},
        {{L"--signal", noSuchEvent},
         1,
         "no service waits on the event \"" + utf8(noSuchEvent) + "\": no event has that name"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const MistakeCase& row = cases[i];
        SCOPED_TRACE("case " + std::to_string(i) + ": " + row.message);
        const ToolRun run = runServiceWith(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "kadrel-service: " + row.message + "\n" +
                               (row.exitCode == 2 ? "see kadrel-service --help\n" : ""));
    }
}

// What a port gets when the command line says nothing more of it: "finish"
// for every upload, a valid status, and a turn that a vanished caller holds
// for 30 s at the most.
TEST(ServiceCommandLine, APortAloneGetsTheDefaults) {
    const Command command = parsed({L"--port", L"P"});
    ASSERT_EQ(command.kind, Command::Kind::serve);
    ASSERT_EQ(command.options.ports.size(), 1u);
    const PortOptions& port = command.options.ports[0];
    EXPECT_EQ(port.name, L"P");
    EXPECT_EQ(port.uploadReplies, std::vector<Bytes>{Bytes({'f', 'i', 'n', 'i', 's', 'h'})});
    ASSERT_EQ(port.statusReplies.size(), 1u);
    EXPECT_EQ(port.statusReplies[0], parseStatusReply(L"fields:value0=1"));
    EXPECT_TRUE(port.admitEvent.empty());
    EXPECT_EQ(port.admitTimeoutMs, DWORD{30000});
    EXPECT_EQ(command.options.instances, 8u);
    EXPECT_TRUE(command.options.stopEvent.empty());
    EXPECT_FALSE(command.options.lifetimeSeconds) << "it runs until it is stopped";
}

// A value after "=" as well as in the next argument, and SECONDS with a
// fraction, as kadrel-cli takes them.
TEST(ServiceCommandLine, TakesValuesAfterAnEqualsSignAndSecondsWithFractions) {
    const Command command =
        parsed({L"--lifetime=0.5", L"--instances=2", L"--port=P", L"--admit-timeout=1.5",
                L"--status-reply=fields:value3=7", L"--port", L"Q", L"--admit-timeout", L"0.25"});
    ASSERT_EQ(command.kind, Command::Kind::serve);
    EXPECT_EQ(command.options.lifetimeSeconds, 0.5);
    EXPECT_EQ(command.options.instances, 2u);
    ASSERT_EQ(command.options.ports.size(), 2u);
    EXPECT_EQ(command.options.ports[0].name, L"P");
    EXPECT_EQ(command.options.ports[0].admitTimeoutMs, DWORD{1500});
    EXPECT_EQ(command.options.ports[0].statusReplies,
              std::vector<Bytes>{parseStatusReply(L"fields:value3=7")});
    EXPECT_EQ(command.options.ports[1].admitTimeoutMs, DWORD{250});
}

// A value is any argument that does not begin with "--", and every name
// reaches the service exactly as the command line held it.
TEST(ServiceCommandLine, TakesEveryValueAsTheCommandLineHeldIt) {
    const std::wstring lone = std::wstring(L"lone") + wchar_t(0xD800) + L"half";
    const Command command =
        parsed({L"--port", L"-x", L"--port=a=b", L"--port", lone, L"--stop-event", lone});
    ASSERT_EQ(command.kind, Command::Kind::serve);
    ASSERT_EQ(command.options.ports.size(), 3u);
    EXPECT_EQ(command.options.ports[0].name, L"-x");
    EXPECT_EQ(command.options.ports[1].name, L"a=b");
    EXPECT_EQ(command.options.ports[2].name, lone);
    EXPECT_EQ(command.options.stopEvent, lone);
}

TEST(ServiceCommandLine, VersionIsTheProjects) {
    const ToolRun run = runServiceWith({L"--version"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.out, std::string("kadrel-service ") + KADREL_PROJECT_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

TEST(ServiceCommandLine, HelpListsEveryOptionAndReportLine) {
    for (const wchar_t* spelling : {L"--help", L"-h"}) {
        const ToolRun run = runServiceWith({spelling});
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.err, "");
        for (const char* part :
             {"--port NAME", "--signal EVENT", "--help", "--stop-event EVENT", "--lifetime SECONDS",
              "--instances N", "--upload-reply REPLY", "--status-reply REPLY",
              "--admit-timeout SECONDS", "--admit-event EVENT", "\n  ready",
              "\n  upload port=", "\n  status port=", "\n  readmitted port=",
              "\n  failed exchange port=", "\n  stopped", "exit codes"}) {
            EXPECT_NE(run.out.find(part), std::string::npos) << part;
        }
    }
}

TEST(ServiceCommandLine, SignalSetsTheNamedEvent) {
    const std::wstring name = uniqueName(L"signalled");
    const UniqueHandle waited(::CreateEventW(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_TRUE(waited);
    const ToolRun run = runServiceWith({L"--signal", name});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "set the event \"" + utf8(name) + "\"\n");
    EXPECT_EQ(::WaitForSingleObject(waited.get(), 0), WAIT_OBJECT_0);
}

} // namespace
} // namespace kadrel::tools
