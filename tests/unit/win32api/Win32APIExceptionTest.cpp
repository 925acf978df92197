#include "spooler/Win32APIException.h"

#include "core/StackTraceManager.h"
#include "harness/CallTableOverride.h"
#include "harness/HeapProbe.h"
#include "harness/UnexpectedCall.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace kadrel::test {
namespace {

using namespace com::VornDelvarine;
using namespace com::VornDelvarine::win32api;

constexpr DWORD systemTextFlags =
    FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS;
constexpr DWORD englishUnitedStates = 0x0409;
// A code the system has no text for (checked where it matters).
constexpr DWORD codeWithoutText = 0x2DEAD0BE;

// The two fallbacks show in different places: a missing system text gives noLastErrorText from
// getLastErrorText() but (null) inside the message, while noMessage replaces the message as a
// whole.
const std::wstring noMessage = L"Could not create the string representation of this exception";
const std::wstring noLastErrorText = L"Could not create the last error string";

// The system's text for a code as this machine gives it, less its last two
// characters; nullopt when it has none. In US English, as the library asks:
// Wine always has those texts, a Windows installed in another language
// alone may not, and the cases that need a text fail there.
std::optional<std::wstring> systemText(DWORD code) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is taken as the address of a
    // pointer, hence the cast below. The pointer starts null because a code without a text leaves
    // it unset, and that is how this case is recognized.
    wchar_t* buffer = nullptr;
    ::FormatMessageW(systemTextFlags, nullptr, code, englishUnitedStates,
                     reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    if (buffer == nullptr) {
        return std::nullopt;
    }
    std::wstring text(buffer);
    ::LocalFree(buffer);
    // System messages end in CR LF, so the cut turns "Access is denied." with its line end into
    // the bare sentence.
    return text.substr(0, text.size() - 2);
}

// code is value written in lowercase hex without the 0x, so the two must name the same number: 122
// goes with 7a and 1801 with 709.
std::wstring messageFor(const wchar_t* api, const std::wstring& resultPart, const wchar_t* code,
                        DWORD value) {
    return std::wstring(L"Win32APIException: API: ") + api + L", Result Type: " + resultPart +
           L", Last Error: 0x" + code + L" - " + systemText(value).value_or(L"(null)");
}

// A trace with two open entries, as a thrower deep in a call chain has it.
class TraceAtThrow {
public:
    // root_ adds no entry of its own, while outer_ and inner_ push one each, so the count is 2.
    // trace_ is declared before the managers that point to it, so they are destroyed first,
    // innermost entry first.
    TraceAtThrow()
        : root_(trace_), outer_(&trace_, outerName, 11), inner_(&trace_, innerName, 22) {}
    const StackTrace* get() const { return &trace_; }

    static constexpr char outerName[] = "tests::outer";
    static constexpr char innerName[] = "tests::inner";

private:
    StackTrace trace_;
    StackTraceManager root_;
    StackTraceManager outer_;
    StackTraceManager inner_;
};

// The names are compared as pointers, not by their characters: a copied trace refers to the same
// strings, which therefore have to outlive the copy. A differing count leaves only this helper,
// before entries are compared.
void expectSameTrace(const StackTrace& copy, const StackTrace& source) {
    ASSERT_EQ(copy.count, source.count);
    for (std::uint32_t i = 0; i < source.storedCount(); ++i) {
        EXPECT_EQ(copy.names[i], source.names[i]) << "entry " << i;
        EXPECT_EQ(copy.lines[i], source.lines[i]) << "entry " << i;
    }
}

TEST(Win32APIException, MessageFollowsTheFormatOfEachResultTypeWithTheValueCut) {
    // The value is cut to the width of its type. The low 8 bits, 0xF0, give 240 for bool; the low
    // 16 bits, 0xDEF0, give 57072 for ATOM; the other types use the low 32 bits, 0x9ABCDEF0. INT32
    // and LONG_PTR read these as signed: 2596069104 - 4294967296 = -1698898192.
    constexpr std::uint64_t wide = 0x123456789ABCDEF0; // low 32 bits 2596069104
    // Pointer-sized types are cut to 32 bits as well: HANDLE 0x100000000 prints 0x0 and LONG_PTR
    // 0x17FFFFFFF prints 2147483647. HANDLE, HWND and PVOID appear in hex, the others in decimal.
    static const struct {
        Win32APIResultType type;
        std::uint64_t value;
        DWORD code;
        const wchar_t* codeText;
        const wchar_t* resultPart;
    } cases[] = {
        {ResultType_UINT32, wide, 5, L"5", L"UINT32, Result Value: 2596069104"},
        {ResultType_bool, wide, 5, L"5", L"bool, Result Value: 240"},
        {ResultType_INT32, wide, 5, L"5", L"INT32, Result Value: -1698898192"},
        {ResultType_HRESULT, wide, 5, L"5", L"HRESULT, Result Value: 2596069104"},
        {ResultType_HANDLE, wide, 5, L"5", L"HANDLE, Result Value: 0x9abcdef0"},
        {ResultType_uintptr_t, wide, 5, L"5", L"uintptr_t, Result Value: 2596069104"},
        {ResultType_ATOM, wide, 5, L"5", L"ATOM, Result Value: 57072"},
        {ResultType_HWND, wide, 5, L"5", L"HWND, Result Value: 0x9abcdef0"},
        {ResultType_LONG_PTR, wide, 5, L"5", L"LONG_PTR, Result Value: -1698898192"},
        {ResultType_PVOID, wide, 5, L"5", L"PVOID, Result Value: 0x9abcdef0"},
        {ResultType_INT32, 0xFFFFFFFF, 122, L"7a", L"INT32, Result Value: -1"},
        {ResultType_UINT32, 0xFFFFFFFF, 122, L"7a", L"UINT32, Result Value: 4294967295"},
        {ResultType_INT32, 0x80000000, 6, L"6", L"INT32, Result Value: -2147483648"},
        {ResultType_LONG_PTR, 0x17FFFFFFF, 6, L"6", L"LONG_PTR, Result Value: 2147483647"},
        {ResultType_bool, 0, 1801, L"709", L"bool, Result Value: 0"},
        {ResultType_HANDLE, 0x100000000, 1801, L"709", L"HANDLE, Result Value: 0x0"},
        {ResultType_ATOM, 0xFFFFFFFF0001, 1801, L"709", L"ATOM, Result Value: 1"},
    };
    const TraceAtThrow trace;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(testing::Message() << "case " << i);
        // Without a system text both sides would read (null), and the case would say nothing about
        // the text.
        ASSERT_TRUE(systemText(c.code).has_value());
        const Win32APIException e(trace.get(), Win32APIId::GetPrinter, {c.type, c.value}, c.code);
        EXPECT_EQ(std::wstring(e.getMessage()),
                  messageFor(L"GetPrinter", c.resultPart, c.codeText, c.code));
    }
}

TEST(Win32APIException, KeepsWhatItWasGiven) {
    const TraceAtThrow trace;
    const Win32APIException e(trace.get(), Win32APIId::StartDocPrinter, {ResultType_UINT32, 0}, 5);
    EXPECT_EQ(e.getApiId(), Win32APIId::StartDocPrinter);
    EXPECT_EQ(e.getApiName(), Win32APINames[14]);
    EXPECT_EQ(std::wstring(e.getApiName()), L"StartDocPrinter");
    EXPECT_EQ(e.getResult().type, ResultType_UINT32);
    EXPECT_EQ(e.getResult().value, 0u);
    EXPECT_EQ(e.getLastError(), 5u);
    EXPECT_EQ(std::wstring(e.getLastErrorText()), systemText(5).value());
    EXPECT_EQ(e.getInnerException(), nullptr);
    expectSameTrace(*e.getStackTrace(), *trace.get());
    // The trace is copied, because the thrower's own is unwound while the exception travels.
    EXPECT_NE(e.getStackTrace(), trace.get());
}

TEST(Win32APIException, NamesAreNumberedFromZeroAsListed) {
    // The samples are spread over the list, so a name inserted or removed between two of them
    // shifts the later ones: one added between 13 and 20 makes 20, 28 and those after them fail.
    static const struct {
        Win32APIId id;
        int number;
        const wchar_t* name;
    } cases[] = {
        {Win32APIId::WaitForSingleObject, 0, L"WaitForSingleObject"},
        {Win32APIId::_beginthread, 10, L"_beginthread"},
        {Win32APIId::OpenPrinter, 13, L"OpenPrinter"},
        {Win32APIId::GetPrinterDataExSize, 20, L"GetPrinterDataExSize"},
        {Win32APIId::SetJob, 28, L"SetJob"},
        {Win32APIId::CancelIO, 53, L"CancelIO"},
        {Win32APIId::RegisterClassStrict, 62, L"RegisterClassStrict"},
        {Win32APIId::GetMessage, 66, L"GetMessage"},
        {Win32APIId::ExpandEnvironmentStrings, 82, L"ExpandEnvironmentStrings"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.id), c.number) << c.number;
        EXPECT_EQ(std::wstring(Win32APINames[c.number]), c.name) << c.number;
    }
}

TEST(Win32APIException, CodeWithoutSystemTextPrintsNull) {
    ASSERT_FALSE(systemText(codeWithoutText).has_value());
    const Win32APIException e(nullptr, Win32APIId::SetJob, {ResultType_bool, 0}, codeWithoutText);
    EXPECT_EQ(std::wstring(e.getLastErrorText()), noLastErrorText);
    EXPECT_EQ(std::wstring(e.getMessage()), L"Win32APIException: API: SetJob, Result Type: bool, "
                                            L"Result Value: 0, Last Error: 0x2dead0be - (null)");
    // A null trace is accepted and gives an empty trace, not a null pointer.
    EXPECT_EQ(e.getStackTrace()->count, 0u);
}

TEST(Win32APIException, SystemTextWithAnInsertKeepsItLiterally) {
    const std::optional<std::wstring> expected = systemText(ERROR_BAD_EXE_FORMAT);
    // The text is the machine's own and may be worded without %1, in which case there is no insert
    // to keep.
    if (!expected || expected->find(L"%1") == std::wstring::npos) {
        GTEST_SKIP() << "this system's text for ERROR_BAD_EXE_FORMAT holds no insert";
    }
    const Win32APIException e(nullptr, Win32APIId::CreateFile, {ResultType_HANDLE, 0},
                              ERROR_BAD_EXE_FORMAT);
    EXPECT_EQ(std::wstring(e.getLastErrorText()), *expected);
    EXPECT_EQ(std::wstring(e.getMessage()),
              messageFor(L"CreateFile", L"HANDLE, Result Value: 0x0", L"c1", ERROR_BAD_EXE_FORMAT));
}

TEST(Win32APIException, ResultTypeOutsideTheTableGivesNoMessage) {
    // The format test above lists ten result types; counted from 0, 10 is the first number past
    // them, and -1 lies before them, where a check of the upper bound alone would let it through.
    // The last-error text is still made, as it does not depend on the type.
    for (const auto type : {10, -1}) {
        const Win32APIException e(nullptr, Win32APIId::GetJob,
                                  {static_cast<Win32APIResultType>(type), 1}, 5);
        EXPECT_EQ(std::wstring(e.getMessage()), noMessage) << type;
        EXPECT_EQ(std::wstring(e.getLastErrorText()), systemText(5).value()) << type;
    }
}

TEST(Win32APIException, CloneOutlivesItsSourceWithTextsOfItsOwn) {
    const auto before = test::liveHeapBlocks();
    {
        const TraceAtThrow trace;
        auto* source =
            new Win32APIException(trace.get(), Win32APIId::WritePrinter, {ResultType_bool, 0}, 6);
        const std::wstring message = source->getMessage();
        const std::wstring lastErrorText = source->getLastErrorText();
        Win32APIException* clone = source->clone();
        ASSERT_NE(clone, nullptr);
        EXPECT_NE(clone->getMessage(), source->getMessage());
        EXPECT_NE(clone->getLastErrorText(), source->getLastErrorText());
        // The source goes before the clone is read, so a text the two still shared would be read
        // after its release.
        source->destroy();

        EXPECT_EQ(clone->getApiId(), Win32APIId::WritePrinter);
        EXPECT_EQ(clone->getApiName(), Win32APINames[18]);
        EXPECT_EQ(clone->getResult().type, ResultType_bool);
        EXPECT_EQ(clone->getLastError(), 6u);
        EXPECT_EQ(std::wstring(clone->getMessage()), message);
        EXPECT_EQ(std::wstring(clone->getLastErrorText()), lastErrorText);
        expectSameTrace(*clone->getStackTrace(), *trace.get());
        clone->destroy();
    }
    EXPECT_EQ(test::liveHeapBlocks(), before);
}

TEST(Win32APIException, CopyForThrowingOwnsItsTexts) {
    const TraceAtThrow trace;
    const Win32APIException source(trace.get(), Win32APIId::EndDocPrinter, {ResultType_bool, 0}, 6);
    const Win32APIException copy(source);
    EXPECT_NE(copy.getMessage(), source.getMessage());
    EXPECT_NE(copy.getLastErrorText(), source.getLastErrorText());
    // The left side is a std::wstring, so characters are compared here, while the two checks above
    // compare pointers.
    EXPECT_EQ(std::wstring(copy.getMessage()), source.getMessage());
    EXPECT_EQ(std::wstring(copy.getLastErrorText()), source.getLastErrorText());
    expectSameTrace(*copy.getStackTrace(), *trace.get());
}

// The system's message table as the exception sees it through the kernel call
// table: a scripted text in a buffer of the system's heap. It hands out one
// buffer at a time, and reports a free of any other block (a second free
// among them) and an ask for a text in a buffer of the caller's.
class ScriptedSystemText : public ::testing::Test {
protected:
    // The call table takes plain function pointers with no context argument, so the fakes find the
    // fixture through current. Only one such fixture can be active at a time, and current has to
    // be set while an exception is being built.
    ScriptedSystemText() {
        current = this;
        override_.calls().formatMessage = &fakeFormatMessage;
        override_.calls().localFree = &fakeLocalFree;
    }
    ~ScriptedSystemText() override { current = nullptr; }

    static DWORD WINAPI fakeFormatMessage(DWORD flags, LPCVOID source, DWORD id, DWORD language,
                                          LPWSTR buffer, DWORD size, va_list* arguments) {
        ScriptedSystemText& s = *current;
        ++s.asked;
        s.flags = flags;
        s.sourceGiven = source != nullptr;
        s.id = id;
        s.language = language;
        s.sizeGiven = size;
        s.argumentsGiven = arguments != nullptr;
        if ((flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) == 0 || s.handedOut != nullptr) {
            test::reportUnexpectedCall(
                "FormatMessageW(0x%lx) %s", flags,
                s.handedOut != nullptr ? "while the text handed out before is not freed"
                                       : "into a buffer of the caller's: the fake hands out texts");
            ::SetLastError(ERROR_NOT_SUPPORTED);
            return 0;
        }
        if (!s.text) {
            return 0;
        }
        const std::size_t bytes = (s.text->size() + 1) * sizeof(wchar_t);
        s.handedOut = static_cast<wchar_t*>(::LocalAlloc(LMEM_FIXED, bytes));
        std::memcpy(s.handedOut, s.text->c_str(), bytes);
        *reinterpret_cast<wchar_t**>(buffer) = s.handedOut;
        return static_cast<DWORD>(s.text->size());
    }

    static HLOCAL WINAPI fakeLocalFree(HLOCAL block) {
        ScriptedSystemText& s = *current;
        if (block == nullptr || block != s.handedOut) {
            // Left alone: it may be freed already, or not be a block at all.
            test::reportUnexpectedCall("LocalFree(%p): not the text the fake handed out, or one "
                                       "freed already",
                                       block);
            ::SetLastError(ERROR_INVALID_HANDLE);
            return block;
        }
        ++s.freed;
        s.handedOut = nullptr;
        return ::LocalFree(block);
    }

    std::optional<std::wstring> text;
    int asked = 0;
    int freed = 0;
    DWORD flags = 0;
    // This field, sizeGiven and argumentsGiven start at the opposite of what a right call leaves
    // (true, 1, true against false, 0, false), so a field the fake did not fill fails its check.
    bool sourceGiven = true;
    DWORD id = 0;
    DWORD language = 0;
    DWORD sizeGiven = 1;
    bool argumentsGiven = true;
    wchar_t* handedOut = nullptr;

    static inline ScriptedSystemText* current = nullptr;

private:
    test::KernelCallsOverride override_;
};

TEST_F(ScriptedSystemText, TextWithAnInsertIsAskedForWithoutReadingArguments) {
    text = L"Error %1 here\r\n";
    const Win32APIException e(nullptr, Win32APIId::GetPrinter, {ResultType_bool, 0}, 0x4D2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(flags, DWORD{FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER |
                           FORMAT_MESSAGE_IGNORE_INSERTS});
    EXPECT_FALSE(sourceGiven);
    EXPECT_EQ(id, 0x4D2u);
    EXPECT_EQ(language, 0x0409u);
    EXPECT_EQ(sizeGiven, 0u);
    EXPECT_FALSE(argumentsGiven);
    EXPECT_EQ(std::wstring(e.getLastErrorText()), L"Error %1 here");
    EXPECT_EQ(std::wstring(e.getMessage()), L"Win32APIException: API: GetPrinter, Result Type: "
                                            L"bool, Result Value: 0, Last Error: 0x4d2 - Error %1 "
                                            L"here");
    EXPECT_EQ(freed, 1);
}

TEST_F(ScriptedSystemText, LosesItsLastTwoCharactersAndTooShortTextsCountAsNone) {
    // The cut does not look at what it removes: "abc" becomes "a". Exactly two characters leave an
    // empty text, which counts as present and prints nothing after the dash, while one character
    // or none is treated like a missing text and prints (null).
    static const struct {
        std::optional<std::wstring> given;
        std::optional<std::wstring> kept;
    } cases[] = {
        {L"Access is denied.\r\n", L"Access is denied."},
        {L"abc", L"a"},
        {L"\r\n", L""},
        {L"x", std::nullopt},
        {L"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i);
        text = cases[i].given;
        freed = 0;
        const Win32APIException e(nullptr, Win32APIId::GetJob, {ResultType_bool, 0}, 5);
        EXPECT_EQ(std::wstring(e.getLastErrorText()), cases[i].kept.value_or(noLastErrorText));
        EXPECT_EQ(std::wstring(e.getMessage()),
                  L"Win32APIException: API: GetJob, Result Type: bool, Result Value: 0, Last "
                  L"Error: 0x5 - " +
                      cases[i].kept.value_or(L"(null)"));
        // A buffer that was handed out is freed even when its text is too short to use.
        EXPECT_EQ(freed, cases[i].given ? 1 : 0);
    }
}

TEST_F(ScriptedSystemText, MessageHasNoLengthLimit) {
    const std::wstring longText(5000, L'w');
    text = longText + L"\r\n";
    const Win32APIException e(nullptr, Win32APIId::SetPrinter, {ResultType_bool, 0}, 5);
    EXPECT_EQ(std::wstring(e.getMessage()), L"Win32APIException: API: SetPrinter, Result Type: "
                                            L"bool, Result Value: 0, Last Error: 0x5 - " +
                                                longText);
}

TEST_F(ScriptedSystemText, OutOfMemoryLeavesFallbacksAndFreesTheSystemBuffer) {
    // Compared without making strings: the test itself gets no memory either.
    text = L"Access is denied.\r\n";
    const auto before = test::liveHeapBlocks();
    {
        // 0 lets no allocation through, so both texts fail and the fixed fallbacks stand in. The
        // system's buffer must be freed although copying its text failed.
        const test::ScopedAllocationFailure failure(0);
        const Win32APIException e(nullptr, Win32APIId::SetJob, {ResultType_bool, 0}, 5);
        EXPECT_STREQ(e.getLastErrorText(), noLastErrorText.c_str());
        EXPECT_STREQ(e.getMessage(), noMessage.c_str());
        EXPECT_EQ(freed, 1);
    }
    {
        // The last-error text is made first; only the message fails.
        const test::ScopedAllocationFailure failure(1);
        const Win32APIException e(nullptr, Win32APIId::SetJob, {ResultType_bool, 0}, 5);
        EXPECT_STREQ(e.getLastErrorText(), L"Access is denied.");
        EXPECT_STREQ(e.getMessage(), noMessage.c_str());
    }
    EXPECT_EQ(test::liveHeapBlocks(), before);
}

TEST_F(ScriptedSystemText, CloneReturnsNullWhenMemoryRunsOut) {
    text = L"Access is denied.\r\n";
    const Win32APIException source(nullptr, Win32APIId::SetJob, {ResultType_bool, 0}, 5);
    const auto before = test::liveHeapBlocks();
    {
        const test::ScopedAllocationFailure failure(0);
        // clone() reports a lack of memory by returning null, not by throwing.
        EXPECT_EQ(source.clone(), nullptr);
    }
    EXPECT_EQ(test::liveHeapBlocks(), before);
    EXPECT_EQ(freed, 1); // the clone never got as far as asking for the text
}

} // namespace
} // namespace kadrel::test
