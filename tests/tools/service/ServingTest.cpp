// The service's code serving in process: how it ends and says why, and which
// upload semaphore of its port's name it takes over.
#include "tests/tools/service/ServiceRun.h"

#include "tests/support/ExpectedProtocol.h"
#include "tools/common/Handle.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

namespace protocol = com::VornDelvarine::test::protocol;
using namespace std::chrono_literals;

std::string lastLine(const std::string& text) {
    const std::vector<std::string> lines = linesOf(text);
    return lines.empty() ? std::string() : lines.back();
}

TEST(Serving, EndsAtTheEndOfItsLifetimeAndSaysSo) {
    const ToolRun served = runServiceWith({L"--lifetime", L"0.2", L"--port", uniqueName(L"lived")});
    EXPECT_EQ(served.exitCode, 0u) << served.err;
    EXPECT_EQ(served.out.rfind("ready\n", 0), 0u) << served.out;
    EXPECT_EQ(lastLine(served.out), "stopped: lifetime of 0.2 s reached");
}

TEST(Serving, EndsWhenItsStopEventIsSetAndSaysSo) {
    const std::wstring stopName = uniqueName(L"stopping");
    const Handle stop(::CreateEventW(nullptr, TRUE, FALSE, stopName.c_str()));
    ASSERT_TRUE(stop);
    const auto console = std::make_shared<CapturedConsole>();
    auto serving = std::async(std::launch::async, [&] {
        return runServiceWith({L"--stop-event", stopName, L"--port", uniqueName(L"stopped")},
                              *console);
    });
    for (int i = 0; i < 500 && console->output().empty(); ++i) {
        ::Sleep(10);
    }
    ASSERT_EQ(console->output(), "ready\n");
    ::SetEvent(stop.get());
    ASSERT_EQ(serving.wait_for(10s), std::future_status::ready);
    const ToolRun served = serving.get();
    EXPECT_EQ(served.exitCode, 0u);
    EXPECT_EQ(lastLine(served.out), "stopped: stop event set");
}

// A semaphore of the port's name that admits one caller at a time, as a
// waiting caller makes it, is taken over; one that would admit more is
// refused before anything is served.
TEST(Serving, TakesOverOnlyAnUploadSemaphoreThatAdmitsOneCallerAtATime) {
    const struct {
        LONG count;
        LONG maximum;
        bool taken;
    } cases[] = {{0, 1, true}, {1, 1, true}, {1000, 1000, false}, {0, 2, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE("count " + std::to_string(row.count) + ", maximum " +
                     std::to_string(row.maximum));
        const std::wstring port = uniqueName(L"squatted");
        const std::wstring name = protocol::uploadSemaphoreName(port);
        const Handle made(::CreateSemaphoreW(nullptr, row.count, row.maximum, name.c_str()));
        ASSERT_TRUE(made);
        const ToolRun served = runServiceWith({L"--lifetime", L"0.1", L"--port", port});
        if (row.taken) {
            EXPECT_EQ(served.exitCode, 0u) << served.err;
            EXPECT_EQ(served.out.rfind("ready\n", 0), 0u) << served.out;
        } else {
            EXPECT_EQ(served.exitCode, 1);
            EXPECT_EQ(served.out, "");
            const std::string start = "kadrel-service: cannot make the upload semaphore \"" +
                                      std::string(name.begin(), name.end()) + "\": error 183 (";
            const std::string end = "): it exists already with a maximum count of " +
                                    std::to_string(row.maximum) +
                                    ", not 1: another program made it, and it would admit that "
                                    "many uploads at once\n";
            EXPECT_EQ(served.err.substr(0, start.size()), start) << served.err;
            ASSERT_GE(served.err.size(), end.size());
            EXPECT_EQ(served.err.substr(served.err.size() - end.size()), end) << served.err;
        }
    }
}

} // namespace
} // namespace kadrel::tools
