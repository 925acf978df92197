// The demangler that declines every name (client/NoDemangler.cpp), which
// kadrel.dll links in place of the C++ runtime's so that the runtime's
// default terminate handler, the only caller, does not bring the whole
// demangler into the DLL.
//
// The DLL links its runtime statically, and with it a terminate handler and
// a demangler of its own: they are reached only by an exception that ends
// inside the DLL, which its exported boundary never lets happen, and the DLL
// exports neither. A program that loads the DLL and ends by an uncaught
// exception shows nothing of them: it goes through its own runtime's
// terminate handler, which calls its own runtime's demangler. So this
// program links the very object that the DLL links, in the runtime's
// demangler's place as the DLL does, and ends a child of itself by an
// uncaught exception: the child's terminate handler is the runtime's same
// code as the DLL's, reaching the same definition.
#include "harness/Poison.h"
#include "harness/ToolRun.h"

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <iterator>
#include <stdexcept>
#include <string>

namespace kadrel::test {
namespace {

// The child's argument: it ends by an exception that nothing catches.
constexpr char endByAnUncaughtException[] = "--end-by-an-uncaught-exception";

// Every name is declined with status -2 and no text, a null one too, and a
// null status is left alone: so a caller never takes a null text for a
// name, as the terminate handler would on status 0. The runtime's own
// demangler would give "std::runtime_error" and 0 for the first.
TEST(DecliningDemangler, DeclinesEveryNameANullOneToo) {
    const char* const names[] = {"St13runtime_error", "_ZN3com12VornDelvarine4testEv", "", nullptr};
    for (const char* name : names) {
        SCOPED_TRACE(name != nullptr ? name : "a null name");
        int status = static_cast<int>(lastErrorPoison);
        EXPECT_EQ(abi::__cxa_demangle(name, nullptr, nullptr, &status), nullptr);
        EXPECT_EQ(status, -2);
    }
    EXPECT_EQ(abi::__cxa_demangle("St13runtime_error", nullptr, nullptr, nullptr), nullptr);
}

// The terminate handler asks for the name of what ended the program, is
// declined, and prints the mangled name instead; then it aborts (exit code
// 3).
TEST(DecliningDemangler, TheTerminateHandlerPrintsTheMangledNameInstead) {
    const ToolRun ended =
        runTool(L"unit.demangler.exe", {std::wstring(std::begin(endByAnUncaughtException),
                                                     std::end(endByAnUncaughtException) - 1)});
    EXPECT_FALSE(ended.timedOut);
    EXPECT_EQ(ended.exitCode, 3u) << shown(ended);
    EXPECT_TRUE(contains(ended.err, "terminate called after throwing an instance of "
                                    "'St13runtime_error'\n  what():  ended by an uncaught "
                                    "exception\n"))
        << shown(ended);
}

} // namespace
} // namespace kadrel::test

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == kadrel::test::endByAnUncaughtException) {
        throw std::runtime_error("ended by an uncaught exception");
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
