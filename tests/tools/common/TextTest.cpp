// How the tools carry texts: arguments through a parser that works in bytes,
// and names in the lines they print, for people and for the programs that
// read the service's report.
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kadrel::tools {
namespace {

// Windows names may hold any UTF-16 code units: each comes back as it was.
TEST(Wtf8, EveryWideTextComesBackAsItWas) {
    const std::wstring texts[] = {
        L"",
        L"USB001",
        L"caf\u00e9 \u2603",
        std::wstring(L"atk") + wchar_t(0xD800) + L"lone",   // a lead alone
        std::wstring(L"atk") + wchar_t(0xDFFF) + L"lone",   // a trail alone
        std::wstring(1, wchar_t(0xDC00)) + wchar_t(0xD800), // a trail, then a lead
        std::wstring(L"\U0001F5A8"),                        // a pair
        std::wstring(L"\U00010000"),                        // the first pair
        std::wstring(L"\U0010FFFF"),                        // the last pair
        std::wstring(L"\x01\x1b\x7f", 3) + std::wstring(1, L'\0') + L"nul",
    };
    for (const std::wstring& text : texts) {
        SCOPED_TRACE(inQuotes(text));
        EXPECT_EQ(fromWtf8(wtf8(text)), text);
    }
    // Without a lone surrogate, it is plain UTF-8.
    EXPECT_EQ(wtf8(L"caf\u00e9 \U0001F5A8"), utf8(L"caf\u00e9 \U0001F5A8"));
    EXPECT_EQ(wtf8(std::wstring(1, wchar_t(0xD800))), "\xED\xA0\x80");
}

std::wstring units(std::initializer_list<unsigned> codeUnits) {
    std::wstring text;
    for (const unsigned unit : codeUnits) {
        text += static_cast<wchar_t>(unit);
    }
    return text;
}

// A name is shown as it is, backslashes and all, so that it can be copied
// from the line; nothing in it can end the quotes, reach the terminal as a
// control or reorder what is shown, and every <U+ in the line is an escape
// that reads back to the code units the name held.
TEST(InQuotes, ShowsNamesAsTheyAreAndEscapesWhatCannotBeShownAsUPlus) {
    const struct {
        std::wstring text;
        std::string shown;
    } cases[] = {
        {L"USB001", "\"USB001\""},
        {L"", "\"\""},
        {L"\\\\.\\pipe\\vorndelvarineprinterstatus.DEMO001",
         "\"\\\\.\\pipe\\vorndelvarineprinterstatus.DEMO001\""},
        {L"C:\\demo\\report.pdf", "\"C:\\demo\\report.pdf\""},
        {L"nc7 \"quoted\" printer", "\"nc7 <U+0022>quoted<U+0022> printer\""},
        // A text that looks like an escape is escaped itself; other < stand.
        {L"<U+0041>", "\"<U+003C>U+0041>\""},
        {L"a<b <u+1> <U <U+", "\"a<b <u+1> <U <U+003C>U+\""},
        {L"<\"", "\"<<U+0022>\""},
        {L"atk\x01\x1b[31mRED\x07\x7f", "\"atk<U+0001><U+001B>[31mRED<U+0007><U+007F>\""},
        {L"tab\tline\nreturn\r", "\"tab<U+0009>line<U+000A>return<U+000D>\""},
        {std::wstring(L"nul\0", 4), "\"nul<U+0000>\""},
        {L"c1 \x9b"
         L"31m \x80\x9f",
         "\"c1 <U+009B>31m <U+0080><U+009F>\""},
        {L"atk \u202Eevil\u202C", "\"atk <U+202E>evil<U+202C>\""},
        {L"\u202A\u202B\u202D\u2066\u2067\u2068\u2069",
         "\"<U+202A><U+202B><U+202D><U+2066><U+2067><U+2068><U+2069>\""},
        {L"\u200E\u200F\u061C\u2028\u2029\uFEFF",
         "\"<U+200E><U+200F><U+061C><U+2028><U+2029><U+FEFF>\""},
        {L"zero\u200Bwidth\u200C\u200D\u2060\u2064",
         "\"zero<U+200B>width<U+200C><U+200D><U+2060><U+2064>\""},
        {std::wstring(L"atk") + units({0xD800}) + L"lone", "\"atk<U+D800>lone\""},
        {units({0xDC00, 0xD800}), "\"<U+DC00><U+D800>\""},
        {units({0xD800, 0xD800, 0xDC00}), "\"<U+D800>\xF0\x90\x80\x80\""},
        // Everything else, in UTF-8; the signs around the escaped ones too.
        {L"caf\u00e9 \U0001F5A8 \u00a0\u2027\u202F\u206A",
         "\"caf\xC3\xA9 \xF0\x9F\x96\xA8 \xC2\xA0\xE2\x80\xA7\xE2\x80\xAF\xE2\x81\xAA\""},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& row = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + row.shown);
        EXPECT_EQ(inQuotes(row.text), row.shown);
        EXPECT_EQ(fromQuotes(row.shown), row.text);
    }
}

TEST(InQuotes, ReadsBackEscapesOfEveryLengthAndRefusesWhatItNeverWrites) {
    EXPECT_EQ(fromQuotes("\"<U+1F5A8><U+10FFFF><U+0041>\""),
              std::wstring(L"\U0001F5A8\U0010FFFFA"));
    const char* const refused[] = {
        "",
        "\"",
        "plain",
        "\"a\"b\"",
        "\"<U+>\"",
        "\"<U+041>\"",
        "\"<U+0041\"",
        "\"<U+1234567>\"",
        "\"<U+110000>\"",
        "\"<U+00e9>\"",
    };
    for (const char* shown : refused) {
        SCOPED_TRACE(shown);
        EXPECT_EQ(fromQuotes(shown), std::nullopt);
    }
}

// JSON is read back without loss: a lone surrogate is \udXXX, never U+FFFD,
// and the controls and format characters that the lines escape are \u
// escapes here too.
TEST(InJsonQuotes, KeepsEveryCodeUnitAndEscapesWhatTheLinesEscape) {
    const struct {
        std::wstring text;
        std::string shown;
    } cases[] = {
        {L"USB001", "\"USB001\""},
        {L"a\\b \"q\" <U+0041>", "\"a\\\\b \\\"q\\\" <U+0041>\""},
        {L"\b\f\n\r\t\x01\x1f", "\"\\b\\f\\n\\r\\t\\u0001\\u001f\""},
        {L"\x7f\x80\x9f", "\"\\u007f\\u0080\\u009f\""},
        {std::wstring(L"atk lone ") + units({0xD800}) + L" high", "\"atk lone \\ud800 high\""},
        {units({0xDFFF, 0xD83D}), "\"\\udfff\\ud83d\""},
        {L"atk \u202Eevil\u202C \u200B\uFEFF", "\"atk \\u202eevil\\u202c \\u200b\\ufeff\""},
        {L"caf\u00e9 \U0001F5A8", "\"caf\xC3\xA9 \xF0\x9F\x96\xA8\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(inJsonQuotes(row.text), row.shown);
    }
}

// The service's report stays ASCII: a wide unit and a byte of the same value
// never read alike, and neither does a text and its escape.
TEST(InAsciiQuotes, KeepsTheLineAsciiAndTellsWideUnitsFromBytes) {
    const struct {
        std::wstring text;
        std::string shown;
    } wide[] = {
        {L"USB001", "\"USB001\""},
        {L"a\\b \"q\"", "\"a\\\\b \\\"q\\\"\""},
        {L"tab\tline\n\x7f", "\"tab\\u0009line\\u000a\\u007f\""},
        {L"caf\u00e9 \U0001F5A8", "\"caf\\u00e9 \\ud83d\\udda8\""},
        {std::wstring(L"atk") + wchar_t(0xD800), "\"atk\\ud800\""},
        {L"\\u00e9", "\"\\\\u00e9\""},
    };
    for (const auto& row : wide) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(inAsciiQuotes(row.text), row.shown);
    }
    EXPECT_EQ(inAsciiQuotes(std::vector<std::uint8_t>{'s', 0x00, 0xE9, '"', '\\', 0x7F}),
              "\"s\\x00\\xe9\\\"\\\\\\x7f\"");
}

} // namespace
} // namespace kadrel::tools
