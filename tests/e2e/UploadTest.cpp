#include "base/UniqueHandle.h"
#include "harness/KadrelLibrary.h"
#include "harness/ProgramFolder.h"
#include "harness/ServiceProcess.h"
#include "tests/support/ListeningPipe.h"
#include "tests/support/ServiceTexts.h"
#include "tests/support/Uploads.h"
#include "tests/support/ExpectedProtocol.h"
#include "tools/common/ObservedCall.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kadrel::test {
namespace {

using com::VornDelvarine::protocol::CallOutcome;

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The closing quote and space belong to the prefix: without them a port named "a" would also match
// the lines of a port named "ab".
std::string uploadLinePrefix(const std::wstring& port) {
    return "upload port=\"" + ascii(port) + "\" ";
}

// What the service reported of the uploads to `port`, once it has reported
// `count` of them (or given up waiting).
std::vector<std::string> uploadLines(ServiceProcess& service, const std::wstring& port,
                                     std::size_t count) {
    // The result can be shorter than count when the wait runs out, so tests assert the size before
    // they index into it.
    std::vector<std::string> found = service.waitForLines(uploadLinePrefix(port), count);
    for (std::string& line : found) {
        line.erase(0, uploadLinePrefix(port).size());
    }
    return found;
}

struct ReplyCase {
    std::wstring reply; // as the service's --upload-reply takes it
    CallOutcome expected;
};

TEST(Upload, ServiceReplyGivesResultAndLastError) {
    // TRUE with last error 0 means the service answered "finish"; TRUE with 1 means it answered
    // something else; FALSE means there was no usable answer. "finish" with its NUL is 7 bytes, so
    // 8 bytes fail even when the extra one is another NUL. The last case repeats the digit 6, two
    // digits per byte, to make a reply one byte over the capacity.
    const std::vector<ReplyCase> cases = {
        {L"text:finish", {TRUE, 0}},
        {L"hex:66696e69736800", {TRUE, 0}}, // "finish" and its NUL
        {L"text:fin", {TRUE, 0}},           // a leading part counts as "finish"
        {L"text:finisH", {TRUE, 1}},
        {L"text:printed", {TRUE, 1}},
        {L"hex:66696e6973680000", {TRUE, 1}}, // 8 bytes are never "finish"
        {L"none", {FALSE, ERROR_NOT_READY}},
        {L"hex:" + std::wstring((protocol::uploadReplyCapacity + 1) * 2, L'6'),
         {FALSE, ERROR_MORE_DATA}},
    };
    std::vector<std::wstring> ports;
    std::vector<std::wstring> arguments;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        ports.push_back(uniqueName(L"reply-" + std::to_wstring(i)));
        arguments.insert(arguments.end(), {L"--port", ports[i], L"--upload-reply", cases[i].reply});
    }
    ServiceProcess service(arguments);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + ascii(cases[i].reply).substr(0, 40));
        EXPECT_EQ(upload(ports[i]), cases[i].expected);
        // The service must report the upload even in the cases where the caller gets FALSE, which
        // shows that the request arrived and that just the reply was at fault.
        EXPECT_TRUE(service.waitForLine(uploadLinePrefix(ports[i])));
    }
}

TEST(Upload, NoPipeGivesFileNotFoundAfterAboutOneSecond) {
    const std::wstring port = uniqueName(L"no-pipe");
    // Admits the caller as the service would, but no pipe follows.
    const com::VornDelvarine::UniqueHandle semaphore(
        ::CreateSemaphoreW(nullptr, 1, 1, protocol::uploadSemaphoreName(port).c_str()));
    ASSERT_TRUE(semaphore);

    const auto start = Clock::now();
    EXPECT_EQ(upload(port), (CallOutcome{FALSE, ERROR_FILE_NOT_FOUND}));
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, 900ms);
    EXPECT_LE(elapsed, 5000ms);
}

TEST(Upload, PortNameThatWouldLeaveThePipeNamespaceIsRefused) {
    // "\\.\pipe\vorndelvarineprinterupload.x\..\<victim>" would name this pipe.
    const std::wstring victim = uniqueName(L"victim");
    const ListeningPipe pipe(L"\\\\.\\pipe\\" + victim);
    const CallOutcome refused{FALSE, ERROR_INVALID_NAME};

    // The wide call climbs with backslashes and the narrow one with forward slashes, since Windows
    // path handling treats both as separators. No semaphore exists for either name, and the
    // expected error is still the one for the name.
    EXPECT_EQ(upload(L"x\\..\\" + victim), refused);
    EXPECT_EQ(uploadNarrow("x/../" + ascii(victim), "f", "p"), refused);
    EXPECT_FALSE(pipe.connected());
}

TEST(Upload, ServiceReadsExactlyTheCallersTexts) {
    struct TextCase {
        WideText file;
        WideText parameter;
        std::string seen; // as the service reports it
    };
    // 5000 characters of two bytes each are 10000 bytes, more than two 4096-byte pages, so the
    // text cannot lie within one page.
    const std::wstring longText(5000, L'x'); // spans pages of the caller's memory
    // The raw strings hold the service's escaped output literally: quotes and backslashes get a
    // backslash, and other characters appear as UTF-16 code units. U+1F600 therefore shows as the
    // surrogate pair d83d de00. A null text is reported as a bare null, which keeps it distinct
    // from the empty text "".
    const std::vector<TextCase> cases = {
        {L"C:\\jobs\\report.pdf", L"copies=2",
         R"(file="C:\\jobs\\report.pdf" parameter="copies=2")"},
        {L"caf\u00e9 \"quoted\"", L"", R"(file="caf\u00e9 \"quoted\"" parameter="")"},
        {L"\u4e2d\U0001F600", L"tab\there",
         R"(file="\u4e2d\ud83d\ude00" parameter="tab\u0009here")"},
        {std::nullopt, L"only parameter", R"(file=null parameter="only parameter")"},
        {L"only file", std::nullopt, R"(file="only file" parameter=null)"},
        {longText, L"p", "file=\"" + ascii(longText) + "\" parameter=\"p\""},
    };
    const std::wstring port = uniqueName(L"texts");
    ServiceProcess service({L"--port", port});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i));
        // Each served upload admits the next caller.
        EXPECT_EQ(upload(port, cases[i].file, cases[i].parameter), (CallOutcome{TRUE, 0}));
    }
    // Each upload finishes before the next begins, so the lines come in the order of the cases and
    // can be matched by index.
    const std::vector<std::string> seen = uploadLines(service, port, cases.size());
    ASSERT_EQ(seen.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The shortened comparison gives a readable message when the beginnings differ; the full
        // one after it covers the rest of the 5000-character text.
        EXPECT_EQ(seen[i].substr(0, 200), cases[i].seen.substr(0, 200)) << "case " << i;
        EXPECT_EQ(seen[i], cases[i].seen) << "case " << i;
    }
}

TEST(Upload, NarrowCallSendsWideCopiesWithEachByteAsItsCodeUnit) {
    const std::wstring port = uniqueName(L"narrow");
    ServiceProcess service({L"--port", port});

    // Byte 0xFF must arrive as U+00FF. Widening it through a signed char would give 0xFFFF
    // instead. A hex escape takes in every hex digit that follows it, so the letter after \xE9 in
    // these literals must not be one of a to f.
    EXPECT_EQ(uploadNarrow(ascii(port), "caf\xE9.prn", "r\xE9sum\xE9 \xFF"),
              (CallOutcome{TRUE, 0}));
    EXPECT_EQ(uploadNarrow(ascii(port), std::nullopt, "p"), (CallOutcome{TRUE, 0}));

    const std::vector<std::string> seen = uploadLines(service, port, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], R"(file="caf\u00e9.prn" parameter="r\u00e9sum\u00e9 \u00ff")");
    EXPECT_EQ(seen[1], R"(file=null parameter="p")");
}

TEST(Upload, ServiceRefusesAnUnreadableAddressAndGoesOn) {
    const std::wstring port = uniqueName(L"bad-address");
    ServiceProcess service({L"--port", port});
    // The library passes the address on without reading it.
    const auto unmapped = reinterpret_cast<const wchar_t*>(std::uintptr_t{0x10});

    // Windows never maps the lowest addresses, so reading 0x10 fails in the service. The caller
    // still gets an answer, but not "finish", hence TRUE with 1. The parameter is readable and is
    // reported as usual.
    EXPECT_EQ(finishWithin(startCall([port, unmapped] {
                  return kadrelLibrary().setUploadFileW(port.c_str(), unmapped, L"ok");
              })),
              (CallOutcome{TRUE, 1}));
    EXPECT_EQ(upload(port), (CallOutcome{TRUE, 0}));

    const std::vector<std::string> seen = uploadLines(service, port, 2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], R"(file=refused parameter="ok")");
}

TEST(Upload, ServiceRefusesMalformedRequestsAndGoesOn) {
    const std::wstring port = uniqueName(L"malformed");
    ServiceProcess service({L"--port", port});
    const std::wstring pipe = protocol::uploadPipeName(port);
    // These requests go straight to the pipe, past the library and its semaphore, because the
    // library would not send such sizes. Just the 100-byte request exceeds 64, and it is the one
    // that the final check looks for in the service's output.
    for (const DWORD size : {0u, 3u, 17u, 100u}) {
        SCOPED_TRACE("request of " + std::to_string(size) + " bytes");
        std::vector<char> request(size, 'x');
        char reply[16] = {};
        DWORD read = 0;
        ASSERT_TRUE(
            ::CallNamedPipeW(pipe.c_str(), request.data(), size, reply, sizeof(reply), &read, 5000))
            << ::GetLastError();
        // The reply is not NUL-terminated text: its length comes from the byte count, and the
        // comparison would fail if a NUL were sent along.
        EXPECT_EQ(std::string(reply, read), "refused");
    }
    EXPECT_EQ(upload(port), (CallOutcome{TRUE, 0}));
    EXPECT_TRUE(service.waitForLine(uploadLinePrefix(port) + "refused request-size=>64"));
}

// The service admits one caller each time the test says so.
class AdmittedUpload : public ::testing::Test {
protected:
    void startService(const std::wstring& port) {
        // The service gets the event's name on its command line and the test opens that event
        // afterwards, so the service has to be started first. EVENT_MODIFY_STATE is the access
        // right that SetEvent needs.
        const std::wstring admitName = uniqueName(L"admit");
        service.emplace(std::vector<std::wstring>{L"--port", port, L"--admit-event", admitName});
        admit.reset(::OpenEventW(EVENT_MODIFY_STATE, FALSE, admitName.c_str()));
        ASSERT_TRUE(admit);
    }

    // The call is still held after a while, and passes once admitted.
    CallOutcome expectHeldUntilAdmitted(std::future<CallOutcome> call) {
        // A timeout is the wanted result here, since it means the call has not returned. The event
        // is set even if this check fails, so that the call can still end.
        EXPECT_EQ(call.wait_for(heldFor), std::future_status::timeout) << "the caller was not held";
        ::SetEvent(admit.get());
        return finishWithin(std::move(call));
    }

    std::optional<ServiceProcess> service;
    com::VornDelvarine::UniqueHandle admit;
};

TEST_F(AdmittedUpload, CallersWaitOneAtATimeUntilTheServiceReleases) {
    const std::wstring port = uniqueName(L"admit");
    startService(port);

    EXPECT_EQ(expectHeldUntilAdmitted(startUpload(port)), (CallOutcome{TRUE, 0}));
    // The first caller's count is not given back by the library.
    EXPECT_EQ(expectHeldUntilAdmitted(startUpload(port)), (CallOutcome{TRUE, 0}));
    // Both uploads must have reached the service; the outcomes alone would not show that it
    // handled two separate requests.
    EXPECT_EQ(uploadLines(*service, port, 2).size(), 2u);
}

TEST(Upload, LongPortNameWaitsOnTheSemaphoreOfItsFirst224Characters) {
    std::wstring port = uniqueName(L"long-");
    port.resize(300, L'p');
    // No service can serve this port: a pipe name of 336 characters is
    // beyond what the system allows, and kadrel-service refuses it. The test
    // releases the semaphores as a service would.
    const com::VornDelvarine::UniqueHandle whole(::CreateSemaphoreW(
        nullptr, 0, 1, (std::wstring(protocol::uploadSemaphorePrefix) + port).c_str()));
    const com::VornDelvarine::UniqueHandle first224(
        ::CreateSemaphoreW(nullptr, 0, 1, protocol::uploadSemaphoreName(port).c_str()));
    ASSERT_TRUE(whole);
    ASSERT_TRUE(first224);

    std::future<CallOutcome> call = startUpload(port);
    ASSERT_TRUE(::ReleaseSemaphore(whole.get(), 1, nullptr));
    EXPECT_EQ(call.wait_for(heldFor), std::future_status::timeout)
        << "the caller passed the semaphore of the whole name";
    ASSERT_TRUE(::ReleaseSemaphore(first224.get(), 1, nullptr));
    // Admitted, it fails on the pipe name, with the pipe call's own error
    // for a name the system cannot hold.
    EXPECT_EQ(finishWithin(std::move(call)).result, FALSE);
}

} // namespace
} // namespace kadrel::test
