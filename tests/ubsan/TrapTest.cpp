// Each case makes one kind of undefined behaviour from an operand read from
// the command line, so that the optimiser can neither fold the operation nor
// prove it safe. Run as a child process of this program's own, a case must
// die of the check's trap; with a harmless operand it prints its result.
#include "harness/ToolRun.h"
#include "tools/common/Utf8.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <ios>
#include <ostream>
#include <string>

namespace kadrel::test {
namespace {

constexpr wchar_t childFlag[] = L"--undefined";
constexpr wchar_t program[] = L"ubsan.traps.exe";

int signedOverflow(int operand) {
    return operand + 1;
}

int shiftPastWidth(int operand) {
    return 1 << operand;
}

int indexPastEnd(int operand) {
    const int table[4] = {10, 11, 12, 13};
    return table[operand];
}

struct TrapCase {
    const wchar_t* name;
    int (*operation)(int);
    const wchar_t* harmless;
    const char* harmlessResult;
    const wchar_t* undefined;
};

const TrapCase trapCases[] = {
    {L"signedOverflow", &signedOverflow, L"41", "42", L"2147483647"},
    {L"shiftPastWidth", &shiftPastWidth, L"4", "16", L"40"},
    {L"indexPastEnd", &indexPastEnd, L"3", "13", L"4"},
};

// Ends the child with the exception's code, as an unhandled exception would,
// but without Wine's crash report: that report goes to the test run's own
// output, where it must mean that a program died unexpectedly.
LONG WINAPI endQuietly(EXCEPTION_POINTERS* exception) {
    ::TerminateProcess(::GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

// The child: prints the operation's result, or does not get that far.
int runCase(const wchar_t* name, const wchar_t* operand) {
    ::SetUnhandledExceptionFilter(&endQuietly);
    for (const TrapCase& trapCase : trapCases) {
        if (std::wcscmp(name, trapCase.name) == 0) {
            std::printf("%d\n", trapCase.operation(std::stoi(std::wstring(operand))));
            return 0;
        }
    }
    std::fprintf(stderr, "no such case\n");
    return 2;
}

void PrintTo(const TrapCase& trapCase, std::ostream* out) {
    *out << kadrel::tools::utf8(trapCase.name);
}

class UndefinedBehaviourCheck : public testing::TestWithParam<TrapCase> {};

TEST_P(UndefinedBehaviourCheck, LetsAHarmlessOperandThrough) {
    const TrapCase& trapCase = GetParam();
    const ToolRun run = runTool(program, {childFlag, trapCase.name, trapCase.harmless});
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out, std::string(trapCase.harmlessResult) + "\n");
}

TEST_P(UndefinedBehaviourCheck, EndsTheProgramWithAnIllegalInstruction) {
    const TrapCase& trapCase = GetParam();
    const ToolRun run = runTool(program, {childFlag, trapCase.name, trapCase.undefined});
    // An unhandled exception ends a Windows process with the exception's code.
    EXPECT_EQ(run.exitCode, static_cast<DWORD>(STATUS_ILLEGAL_INSTRUCTION))
        << "it ended with 0x" << std::hex << run.exitCode << " and printed \"" << run.out
        << "\": the check is not compiled in";
}

INSTANTIATE_TEST_SUITE_P(Cases, UndefinedBehaviourCheck, testing::ValuesIn(trapCases),
                         [](const testing::TestParamInfo<TrapCase>& info) {
                             return kadrel::tools::utf8(info.param.name);
                         });

} // namespace
} // namespace kadrel::test

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wcscmp(argv[1], kadrel::test::childFlag) == 0) {
        return kadrel::test::runCase(argv[2], argv[3]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
