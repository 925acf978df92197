#include "spooler/Win32APIExceptionText.h"

#include "base/SystemMessage.h"
#include "base/UniqueHandle.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cwchar>
#include <iterator>
#include <new>

namespace com::VornDelvarine::win32api {

namespace {

constexpr DWORD englishUnitedStates = 0x0409;

enum class Notation { Unsigned, Signed, Hexadecimal };

struct ResultFormat {
    std::wstring_view typeName;
    std::uint32_t mask; // the bits of the value that are printed
    Notation notation;
};

// Indexed by Win32APIResultType.
constexpr ResultFormat resultFormats[] = {
    {L"UINT32", 0xFFFFFFFF, Notation::Unsigned},    {L"bool", 0xFF, Notation::Unsigned},
    {L"INT32", 0xFFFFFFFF, Notation::Signed},       {L"HRESULT", 0xFFFFFFFF, Notation::Unsigned},
    {L"HANDLE", 0xFFFFFFFF, Notation::Hexadecimal}, {L"uintptr_t", 0xFFFFFFFF, Notation::Unsigned},
    {L"ATOM", 0xFFFF, Notation::Unsigned},          {L"HWND", 0xFFFFFFFF, Notation::Hexadecimal},
    {L"LONG_PTR", 0xFFFFFFFF, Notation::Signed},    {L"PVOID", 0xFFFFFFFF, Notation::Hexadecimal},
};

// The digits of a 32-bit number, lowercase and without leading zeros, made
// without allocating.
class Digits {
public:
    Digits(std::uint32_t bits, Notation notation) noexcept {
        char narrow[sizeof digits_ / sizeof digits_[0]];
        const auto converted = notation == Notation::Signed
                                   ? std::to_chars(std::begin(narrow), std::end(narrow),
                                                   static_cast<std::int32_t>(bits))
                                   : std::to_chars(std::begin(narrow), std::end(narrow), bits,
                                                   notation == Notation::Hexadecimal ? 16 : 10);
        length_ = static_cast<std::size_t>(std::copy(narrow, converted.ptr, digits_) - digits_);
    }

    std::wstring_view view() const noexcept { return {digits_, length_}; }

private:
    wchar_t digits_[12]; // "-2147483648" is the longest
    std::size_t length_;
};

} // namespace

OwnedText copyText(std::wstring_view text) noexcept {
    OwnedText copy(new (std::nothrow) wchar_t[text.size() + 1]);
    if (copy) {
        *std::copy(text.begin(), text.end(), copy.get()) = L'\0';
    }
    return copy;
}

OwnedText systemErrorText(DWORD code) noexcept {
    const UniqueLocalText buffer = fetchSystemMessage(code, englishUnitedStates);
    if (!buffer) {
        return nullptr;
    }
    // The last two characters go whatever they are: a message is one line and
    // the system's texts end in a line break.
    const std::size_t length = std::wcslen(buffer.get());
    if (length < 2) {
        return nullptr;
    }
    return copyText({buffer.get(), length - 2});
}

OwnedText formatWin32APIMessage(const wchar_t* apiName, Win32APIResult result, DWORD lastError,
                                const wchar_t* lastErrorText) noexcept {
    // Built from its pieces rather than with wsprintfW, which stops at 1024
    // characters: the system's text has no length limit.
    if (result.type < 0 || static_cast<std::size_t>(result.type) >= std::size(resultFormats)) {
        return nullptr;
    }
    const ResultFormat& format = resultFormats[result.type];
    const Digits value(static_cast<std::uint32_t>(result.value) & format.mask, format.notation);
    const Digits error(lastError, Notation::Hexadecimal);
    const std::wstring_view pieces[] = {
        L"Win32APIException: API: ",
        apiName != nullptr ? apiName : L"(null)",
        L", Result Type: ",
        format.typeName,
        L", Result Value: ",
        format.notation == Notation::Hexadecimal ? L"0x" : L"",
        value.view(),
        L", Last Error: 0x",
        error.view(),
        L" - ",
        lastErrorText != nullptr ? lastErrorText : L"(null)",
    };
    std::size_t length = 0;
    for (const std::wstring_view piece : pieces) {
        length += piece.size();
    }
    OwnedText text(new (std::nothrow) wchar_t[length + 1]);
    if (text) {
        wchar_t* end = text.get();
        for (const std::wstring_view piece : pieces) {
            end = std::copy(piece.begin(), piece.end(), end);
        }
        *end = L'\0';
    }
    return text;
}

} // namespace com::VornDelvarine::win32api
