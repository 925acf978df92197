// kadrel-cli as a user meets it: the real client, the real DLL beside it,
// the stand-in service as a process of its own and printers in Wine's
// spooler.
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "harness/TestPrinter.h"
#include "harness/ToolRun.h"
#include "tests/support/ServiceTexts.h"
#include "tests/support/ExpectedProtocol.h"
#include "tools/common/Utf8.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

namespace kadrel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Json = nlohmann::json;

constexpr DWORD exitSuccess = 0;
constexpr DWORD exitCallFailed = 1;
constexpr DWORD exitUsage = 2;
constexpr DWORD exitTimedOut = 3;

ToolRun cli(const std::vector<std::wstring>& arguments, DWORD timeoutMs = 15000) {
    return runTool(L"kadrel-cli.exe", arguments, timeoutMs);
}

// A printer on a port of its own, served by the service with these status
// replies, in turn.
struct ServedPrinter {
    explicit ServedPrinter(const std::wstring& tag, const std::vector<std::wstring>& replies = {})
        : port(uniqueName(tag + L"-port")), printer(uniqueName(tag), port),
          service(serviceOptions(port, replies)) {}

    static std::vector<std::wstring> serviceOptions(const std::wstring& port,
                                                    const std::vector<std::wstring>& replies) {
        std::vector<std::wstring> options = {L"--port", port};
        for (const std::wstring& reply : replies) {
            options.insert(options.end(), {L"--status-reply", reply});
        }
        return options;
    }

    std::wstring port;
    TestPrinter printer;
    ServiceProcess service;
};

// The program itself: its command line is tested in process
// (tests/tools/cli); here, that help reaches standard output and a mistake
// standard error, with their exit codes.
TEST(CliProgram, HelpAndAMistakeReachTheStandardStreams) {
    const ToolRun help = cli({L"--help"});
    EXPECT_EQ(help.exitCode, exitSuccess) << shown(help);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(contains(help.out, "usage:")) << help.out;

    const ToolRun mistake = cli({L"stat", L"printer"});
    EXPECT_EQ(mistake.exitCode, exitUsage) << shown(mistake);
    EXPECT_EQ(mistake.out, "");
    EXPECT_EQ(mistake.err, "kadrel-cli: unknown command \"stat\": did you mean \"status\"?\n"
                           "see kadrel-cli --help\n");
}

TEST(CliVersion, NamesTheClientAndTheLoadedDllWithTheVersionOfItsResource) {
    const ToolRun run = cli({L"--version"});

    ASSERT_EQ(run.exitCode, exitSuccess) << shown(run);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    EXPECT_EQ(lines[0], std::string("kadrel-cli ") + KADREL_PROJECT_VERSION);
    const std::string dllPrefix =
        std::string("kadrel.dll ") + KADREL_PROJECT_VERSION + " loaded from ";
    ASSERT_EQ(lines[1].substr(0, dllPrefix.size()), dllPrefix);
    // The DLL beside the client, whatever case the loader spelt it in.
    const std::wstring expected = programFolder() + L"kadrel.dll";
    EXPECT_EQ(::CompareStringOrdinal(kadrel::tools::wide(lines[1].substr(dllPrefix.size())).c_str(),
                                     -1, expected.c_str(), -1, TRUE),
              CSTR_EQUAL)
        << lines[1];
}

TEST(CliDiagnose, PrinterWithoutServiceFailsFromThePipesOnAndNamesItsPort) {
    const std::wstring port = uniqueName(L"unserved-port");
    const TestPrinter printer(uniqueName(L"unserved"), port);
    const ToolRun run = cli({L"diagnose", printer.name()});

    EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    const std::string quotedPort = "\"" + ascii(port) + "\"";
    const std::string expectedStarts[] = {
        "diagnose printer \"" + ascii(printer.name()) + "\"",
        "step 1 passed: the spooler knows printer",
        "step 2 passed: it opens with full access (PRINTER_ALL_ACCESS)",
        "step 3 passed: its port is " + quotedPort,
        "step 4 FAILED: no status pipe " + quotedAscii(protocol::statusPipeName(port)) +
            ": no service serves this port; start the service for it: kadrel-service --port " +
            quotedPort,
        "step 5 FAILED: no upload pipe " + quotedAscii(protocol::uploadPipeName(port)) +
            " and no upload semaphore " + quotedAscii(protocol::uploadSemaphoreName(port)) +
            ": an upload to this port would wait for ever",
        "step 6 FAILED: GetVornPrinterStatusW: result 0, last error 2: no service",
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].substr(0, expectedStarts[i].size()), expectedStarts[i]);
    }
}

TEST(CliDiagnose, HealthyPrinterPassesEveryStepWithoutDisturbingTheService) {
    ServedPrinter served(L"healthy", {L"fields:value3=7"});
    const ToolRun run = cli({L"diagnose", served.printer.name()});

    EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    for (int step = 1; step <= 6; ++step) {
        EXPECT_EQ(lines[step].rfind("step " + std::to_string(step) + " passed: ", 0), 0u)
            << lines[step];
    }
    EXPECT_TRUE(contains(lines[6], "GetVornPrinterStatusW: result 1, last error 0: status read"));

    // The probes took no pipe instance and no admission: the one status
    // request is step 6's, and the single admission the service gave at
    // its start still lets an upload through.
    const ToolRun upload = cli({L"upload", L"--timeout", L"10", served.port, L"report.pdf", L"x"});
    EXPECT_EQ(upload.exitCode, exitSuccess) << shown(upload);
    EXPECT_EQ(served.service.waitForLines("upload port=", 1).size(), 1u);
    std::size_t statusRequests = 0;
    for (const std::string& line : served.service.lines()) {
        statusRequests += line.rfind("status port=", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(statusRequests, 1u);
}

TEST(CliDiagnose, PortAloneIsCheckedForItsPipesAndSemaphore) {
    ServedPrinter served(L"port-alone");
    const std::wstring unserved = uniqueName(L"port-alone-unserved");

    const ToolRun good = cli({L"diagnose", L"--port", served.port});
    EXPECT_EQ(good.exitCode, exitSuccess) << shown(good);
    const std::vector<std::string> goodLines = linesOf(good.out);
    ASSERT_EQ(goodLines.size(), 3u) << good.out;
    EXPECT_EQ(goodLines[1].rfind("step 4 passed: the status pipe", 0), 0u) << goodLines[1];
    EXPECT_EQ(goodLines[2].rfind("step 5 passed: the upload pipe", 0), 0u) << goodLines[2];

    const ToolRun bad = cli({L"diagnose", L"--port", unserved});
    EXPECT_EQ(bad.exitCode, exitCallFailed) << shown(bad);
    const std::vector<std::string> badLines = linesOf(bad.out);
    ASSERT_EQ(badLines.size(), 3u) << bad.out;
    EXPECT_EQ(badLines[1].rfind("step 4 FAILED: no status pipe", 0), 0u) << badLines[1];
    EXPECT_EQ(badLines[2].rfind("step 5 FAILED: no upload pipe", 0), 0u) << badLines[2];
}

TEST(CliDiagnose, PortWithASegmentOfDotsOnlyIsRefusedAtStepThree) {
    const std::string refusal = "port name would leave the pipe namespace: refused";
    const struct {
        std::wstring port;
        bool refused;
    } cases[] = {
        {L"..", true},        {L"kadrel\\..", true}, {L"a/../b", true},
        {L"a\\.  \\b", true}, {L"...", true},        {L"a..b", false},
        {L"..a", false},      {L"a\\b.", false},     {L"a\\ .\\b", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("port \"" + ascii(row.port) + "\"");
        const ToolRun run = cli({L"diagnose", L"--port", row.port});
        EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
        const std::vector<std::string> lines = linesOf(run.out);
        ASSERT_GE(lines.size(), 2u) << run.out;
        if (row.refused) {
            EXPECT_EQ(lines.size(), 2u) << run.out;
            EXPECT_EQ(lines[1].rfind("step 3 FAILED: port \"", 0), 0u) << lines[1];
            EXPECT_TRUE(contains(lines[1], refusal)) << lines[1];
        } else {
            EXPECT_EQ(lines[1].rfind("step 4 FAILED: ", 0), 0u) << lines[1];
        }
    }

    // Read from the spooler, the port is judged the same way.
    const TestPrinter printer(uniqueName(L"dots"), L"..\\" + uniqueName(L"dots-port"));
    const ToolRun run = cli({L"diagnose", printer.name()});
    EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[3].rfind("step 3 FAILED: port \"..\\", 0), 0u) << lines[3];
    EXPECT_TRUE(contains(lines[3], refusal)) << lines[3];
}

// The record's numbers as the service is told to send them; every value is
// distinct, and some need all 32 bits.
struct Field {
    const char* name;
    std::uint32_t value;
};
std::vector<Field> distinctFields() {
    std::vector<Field> fields;
    static const char* const names[] = {"value0",  "value1",  "value2",  "value3",  "value4",
                                        "value5",  "value6",  "value7",  "value8",  "value9",
                                        "value10", "value11", "value12", "value13", "value14",
                                        "value15", "value16"};
    for (std::uint32_t i = 0; i < std::size(names); ++i) {
        fields.push_back({names[i], 0xF0000000u + 0x01010101u * (i + 1)});
    }
    fields.push_back({"byte0", 0x80});
    fields.push_back({"byte1", 0xFF});
    return fields;
}

TEST(CliStatusJson, RecordComesBackAsTheServiceSentIt) {
    const std::vector<Field> fields = distinctFields();
    const std::string data = "00ff7f80010203";
    std::wstring reply = L"fields:";
    for (const Field& field : fields) {
        reply += kadrel::tools::wide(field.name) + L"=" + std::to_wstring(field.value) + L",";
    }
    reply += L"data=" + kadrel::tools::wide(data);
    ServedPrinter served(L"json", {reply});

    const ToolRun run = cli({L"status", L"--json", served.printer.name()});

    EXPECT_EQ(run.exitCode, exitSuccess) << shown(run);
    const Json object = Json::parse(run.out);
    EXPECT_EQ(object.at("printer"), ascii(served.printer.name()));
    EXPECT_EQ(object.at("result"), 1);
    EXPECT_EQ(object.at("lastError"), 0);
    EXPECT_EQ(object.at("meaning"), "status read");
    const Json& record = object.at("record");
    for (const Field& field : fields) {
        EXPECT_EQ(record.at(field.name), field.value) << field.name;
    }
    EXPECT_EQ(record.at("dataLength"), data.size() / 2);
    EXPECT_EQ(record.at("data"), data);
    EXPECT_EQ(record.size(), fields.size() + 2);
    EXPECT_EQ(object.size(), 5u);
}

TEST(CliStatusJson, FailedQueryHasNoRecordAndTheReadmesMeaning) {
    const std::string unusable =
        "the service's reply was not usable: shorter than 192 bytes, all zero, or a data length "
        "above 64";
    const struct {
        std::wstring reply;
        DWORD error;
        std::string meaning;
    } cases[] = {
        {L"hex:", ERROR_NOT_READY, unusable},
        {hexReply(std::vector<std::uint8_t>(191, 1)), ERROR_NOT_READY, unusable},
        {L"fields:value0=1,dataLength=65", ERROR_NOT_READY, unusable},
        {hexReply(std::vector<std::uint8_t>(193, 1)), ERROR_MORE_DATA,
         "the service's reply was longer than 192 bytes"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(ascii(row.reply).substr(0, 40));
        ServedPrinter served(L"json-failed", {row.reply});
        const ToolRun run = cli({L"status", L"--json", served.printer.name()});
        EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
        const Json object = Json::parse(run.out);
        EXPECT_EQ(object.at("result"), 0);
        EXPECT_EQ(object.at("lastError"), row.error);
        EXPECT_EQ(object.at("meaning"), row.meaning);
        EXPECT_FALSE(object.contains("record"));
    }
}

TEST(CliStatusJson, PrinterNameWithQuotesBackslashesAndAccentsSurvives) {
    const std::wstring printer = L"no \"such\" printer \\ caf\u00e9 \u2603 " + uniqueName(L"x");
    const ToolRun run = cli({L"status", L"--json", printer});

    EXPECT_EQ(run.exitCode, exitCallFailed) << shown(run);
    const Json object = Json::parse(run.out);
    EXPECT_EQ(object.at("printer"), kadrel::tools::utf8(printer));
    EXPECT_EQ(object.at("result"), 0);
    EXPECT_EQ(object.at("lastError"), ERROR_ACCESS_DENIED);
}

TEST(CliStatusWatch, PrintsATimeStampedLineOnlyWhenTheOutcomeOrRecordChanges) {
    // Served in turn and then again from the first: A A F B A A for six
    // queries, then F for the seventh.
    ServedPrinter served(
        L"watch", {L"fields:value3=7", L"fields:value3=7", L"hex:", L"fields:value3=8,data=ff"});
    const ToolRun run =
        cli({L"status", L"--watch", L"0.05", L"--count", L"6", served.printer.name()});

    EXPECT_EQ(run.exitCode, exitSuccess) << shown(run); // the last query read the status
    EXPECT_EQ(served.service.waitForLines("status port=", 6).size(), 6u);
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(lines[0].rfind("watching printer \"" + ascii(served.printer.name()) + "\"", 0), 0u);
    const std::regex stamped(R"((\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})  (.*))");
    const std::string expected[] = {
        "GetVornPrinterStatusW: result 1, last error 0: status read; value3=7",
        "GetVornPrinterStatusW: result 0, last error 21: the service's reply was not usable: "
        "shorter than 192 bytes, all zero, or a data length above 64",
        "GetVornPrinterStatusW: result 1, last error 0: status read; value3=8 dataLength=1 "
        "data=ff",
        "GetVornPrinterStatusW: result 1, last error 0: status read; value3=7",
    };
    std::string previousStamp;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[i + 1], match, stamped)) << lines[i + 1];
        EXPECT_EQ(match[2].str(), expected[i]);
        EXPECT_GT(match[1].str(), previousStamp);
        previousStamp = match[1].str();
    }

    // One more query, as JSON: the fourth reply in turn, which fails.
    const ToolRun json =
        cli({L"status", L"--json", L"--watch", L"0.05", L"--count", L"1", served.printer.name()});
    EXPECT_EQ(json.exitCode, exitCallFailed) << shown(json);
    const std::vector<std::string> jsonLines = linesOf(json.out);
    ASSERT_EQ(jsonLines.size(), 1u) << json.out;
    const Json object = Json::parse(jsonLines[0]);
    EXPECT_EQ(object.at("lastError"), ERROR_NOT_READY);
    EXPECT_TRUE(std::regex_match(object.at("time").get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})")));
}

// An upload that no service admits, bounded: the process ends with 3 at its
// bound although the call still waits on a thread of its own, which only
// the end of the process stops. What it prints is tested in process.
TEST(CliProgram, BoundedUploadEndsTheProcessWithThreeWhileTheCallStillWaits) {
    const std::wstring port = uniqueName(L"nobody");
    const auto start = Clock::now();
    const ToolRun run = cli({L"upload", L"--timeout", L"1", port, L"report.pdf", L"copies=2"});
    const auto elapsed = Clock::now() - start;

    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, exitTimedOut) << shown(run);
    EXPECT_GE(elapsed, 900ms);
    EXPECT_LE(elapsed, 10s);
    EXPECT_TRUE(contains(run.out, "SetUploadFileW: no outcome within 1 s: no service admitted "
                                  "the upload to port \"" +
                                      ascii(port) + "\""))
        << run.out;
}

} // namespace
} // namespace kadrel::test
