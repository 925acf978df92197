// A test program that fails in the ways a test run must catch, each chosen on
// its command line, or passes when none is asked for:
//   verdict.probe [<fault> in-a-test|after-the-summary [<text>]]
// The fault is made inside its one test, or after GoogleTest's summary (from
// an atexit handler, as a static object's destructor would). The test itself
// passes, so only the verdict of the run can tell that anything went wrong;
// CTest runs each way as a probe that must be judged failed for its reason
// (tests/verdict/CMakeLists.txt).
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <thread>

namespace kadrel::test {
namespace {

// The text that the fault "say" prints.
const char* text = "";

// A call through a null function pointer, as a call through a destroyed
// object makes: an unhandled page fault on execute access.
void callThroughNull() {
    void (*volatile function)() = nullptr;
    function();
}

void terminateProgram() {
    std::terminate();
}

void abortProgram() {
    std::abort();
}

void exitWith3() {
    ::ExitProcess(3);
}

// In a test: the program ends half-way, with the code of a success.
void exitWith0() {
    ::ExitProcess(0);
}

void throwInAThread() {
    std::thread([] { throw std::runtime_error("escapes its thread"); }).join();
}

// Each frame is used after the call, so the optimiser can neither drop the
// recursion nor turn it into a loop; the flag keeps the compilers from
// proving it endless.
volatile bool recurse = true;

int descend(int depth) {
    volatile char frame[4096];
    frame[0] = static_cast<char>(depth);
    const int below = recurse ? descend(depth + 1) : 0;
    return below + frame[0];
}

void overflowTheStack() {
    std::printf("%d\n", descend(0));
}

// Only Wine's heap checks notice: the second call just fails.
void freeTwice() {
    const HANDLE heap = ::GetProcessHeap();
    void* const block = ::HeapAlloc(heap, 0, 64);
    ::HeapFree(heap, 0, block);
    ::HeapFree(heap, 0, block);
}

void hang() {
    ::Sleep(INFINITE);
}

// A line as a failure prints it, by a program that otherwise passes.
void say() {
    std::printf("%s\n", text);
    std::fflush(stdout);
}

struct Fault {
    const char* name;
    void (*make)();
};

const Fault faults[] = {
    {"crash", &callThroughNull},
    {"terminate", &terminateProgram},
    {"abort", &abortProgram},
    {"exit-3", &exitWith3},
    {"exit-0", &exitWith0},
    {"thread-exception", &throwInAThread},
    {"stack-overflow", &overflowTheStack},
    {"free-twice", &freeTwice},
    {"hang", &hang},
    {"say", &say},
};

// The fault made inside the test, if any.
void (*faultInTest)() = nullptr;

TEST(VerdictProbe, PassesUnlessAFaultIsAskedFor) {
    if (faultInTest != nullptr) {
        faultInTest();
    }
    SUCCEED();
}

const Fault* faultNamed(const char* name) {
    for (const Fault& fault : faults) {
        if (std::strcmp(fault.name, name) == 0) {
            return &fault;
        }
    }
    return nullptr;
}

// Sets the fault up as its arguments ask; false for arguments it does not
// know, which must not pass for any fault.
bool setUp(int argc, char** argv) {
    if (argc == 1) {
        return true;
    }
    const Fault* const fault = faultNamed(argv[1]);
    if (fault == nullptr || argc > 4 || (argc == 4) != (fault->make == &say)) {
        return false;
    }
    if (argc == 4) {
        text = argv[3];
    }
    if (argc >= 3 && std::strcmp(argv[2], "in-a-test") == 0) {
        faultInTest = fault->make;
        return true;
    }
    if (argc >= 3 && std::strcmp(argv[2], "after-the-summary") == 0) {
        return std::atexit(fault->make) == 0;
    }
    return false;
}

// `wine-start-fails N`: the program's first N starts, as the judge numbers
// them in KADREL_JUDGE_ATTEMPT, print what Wine prints when it cannot start
// a process and end as that process ends; a later start runs the probe
// without a fault.
bool failsToStart(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "wine-start-fails") != 0) {
        return false;
    }
    const char* const start = std::getenv("KADREL_JUDGE_ATTEMPT");
    if (start != nullptr && std::atoi(start) > std::atoi(argv[2])) {
        return false;
    }
    std::fprintf(stderr, "0024:err:virtual:virtual_alloc_first_teb wine: failed to map the "
                         "shared user data: c0000018\n");
    return true;
}

} // namespace
} // namespace kadrel::test

int main(int argc, char** argv) {
    using namespace kadrel::test;
    if (failsToStart(argc, argv)) {
        return 1;
    }
    if (argc == 3 && std::strcmp(argv[1], "wine-start-fails") == 0) {
        argc = 1; // started: a probe without a fault
    }
    testing::InitGoogleTest(&argc, argv);
    if (!setUp(argc, argv)) {
        std::fprintf(stderr,
                     "usage: verdict.probe [<fault> in-a-test|after-the-summary [<text>]]\n");
        return 2;
    }
    return RUN_ALL_TESTS();
}
