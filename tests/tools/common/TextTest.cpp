// How the tools carry texts: arguments through a parser that works in bytes,
// and names in the lines they print, for people and for the programs that
// read the service's report.
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Nothing in a name can end the quotes or reach the terminal as a control.
TEST(InQuotes, EscapesWhatCouldEndTheQuotesOrControlTheTerminal) {
    const struct {
        std::wstring text;
        std::string shown;
    } cases[] = {
        {L"USB001", "\"USB001\""},
        {L"nc7 \"quoted\" printer", "\"nc7 \\\"quoted\\\" printer\""},
        {L"C:\\demo\\report.pdf", "\"C:\\\\demo\\\\report.pdf\""},
        {L"atk\x01\x1b[31mRED\x07\x7f", "\"atk\\u0001\\u001b[31mRED\\u0007\\u007f\""},
        {L"tab\tline\nreturn\r", "\"tab\\tline\\nreturn\\r\""},
        {L"c1 \x9b"
         L"31m",
         "\"c1 \\u009b31m\""},
        {std::wstring(L"atk") + wchar_t(0xD800) + L"lone", "\"atk\\ud800lone\""},
        {std::wstring(1, wchar_t(0xDC00)) + wchar_t(0xD800), "\"\\udc00\\ud800\""},
        {L"caf\u00e9 \U0001F5A8", "\"caf\xC3\xA9 \xF0\x9F\x96\xA8\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(inQuotes(row.text), row.shown);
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
