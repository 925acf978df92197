// How the tools carry texts: arguments through a parser that works in bytes,
// and names in lines for people.
#include "tools/common/Quoted.h"
#include "tools/common/Utf8.h"

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace kadrel::tools
