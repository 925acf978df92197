// A test program that fails in the ways a passing exit code can hide under
// Wine, each chosen by an argument. Its test passes, so only the verdict
// rules of the test run can tell that anything went wrong; CTest runs each
// way as a test that must be judged Failed.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace com::VornDelvarine::test {
namespace {

enum class Fault { none, crashInTest, crashAtExit, freeTwice };

Fault fault = Fault::none;

// A call through a null function pointer, as a call through a destroyed
// object makes: an unhandled page fault on execute access.
void callThroughNull() {
    void (*volatile function)() = nullptr;
    function();
}

TEST(VerdictProbe, PassesUnlessAFaultIsAskedFor) {
    if (fault == Fault::crashInTest) {
        callThroughNull();
    }
    if (fault == Fault::freeTwice) {
        // Only Wine's heap checks notice: the second call just fails.
        const HANDLE heap = ::GetProcessHeap();
        void* const block = ::HeapAlloc(heap, 0, 64);
        ::HeapFree(heap, 0, block);
        ::HeapFree(heap, 0, block);
    }
    SUCCEED();
}

Fault faultNamed(const char* name) {
    if (std::strcmp(name, "--crash-in-test") == 0) {
        return Fault::crashInTest;
    }
    if (std::strcmp(name, "--crash-at-exit") == 0) {
        return Fault::crashAtExit;
    }
    if (std::strcmp(name, "--free-twice") == 0) {
        return Fault::freeTwice;
    }
    return Fault::none;
}

} // namespace
} // namespace com::VornDelvarine::test

int main(int argc, char** argv) {
    using namespace com::VornDelvarine::test;
    testing::InitGoogleTest(&argc, argv);
    if (argc == 2) {
        fault = faultNamed(argv[1]);
    }
    // After GoogleTest's summary, as a static object's destructor would.
    if (fault == Fault::crashAtExit) {
        std::atexit(&callThroughNull);
    }
    return RUN_ALL_TESTS();
}
