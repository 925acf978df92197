// The replies the service can be told to give, as its options describe them.
#include "tests/support/ExpectedProtocol.h"
#include "tools/common/Utf8.h"
#include "tools/service/ReplyDescription.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace kadrel::tools {
namespace {

namespace protocol = kadrel::test::protocol;

TEST(ReplyDescription, UploadRepliesAreTextHexOrNothing) {
    EXPECT_EQ(parseUploadReply(L"text:ok"), (Bytes{'o', 'k'}));
    EXPECT_EQ(parseUploadReply(L"text:caf\u00e9"), (Bytes{'c', 'a', 'f', 0xC3, 0xA9}));
    EXPECT_EQ(parseUploadReply(L"hex:00fF0a"), (Bytes{0x00, 0xFF, 0x0A}));
    EXPECT_EQ(parseUploadReply(L"none"), Bytes{});
}

// The fields land where the library reads them; data sets its own length
// unless dataLength is given.
TEST(ReplyDescription, StatusFieldsAreLaidOutAsTheLibraryReadsThem) {
    const Bytes reply =
        parseStatusReply(L"fields:value3=7,value16=0x10203040,byte1=255,data=0a0b0c");
    ASSERT_EQ(reply.size(), protocol::statusReplySize);
    Bytes expected(protocol::statusReplySize, 0);
    expected[protocol::replyField("value3").replyOffset] = 7;
    const std::size_t value16 = protocol::replyField("value16").replyOffset;
    expected[value16] = 0x40;
    expected[value16 + 1] = 0x30;
    expected[value16 + 2] = 0x20;
    expected[value16 + 3] = 0x10;
    expected[protocol::replyField("byte1").replyOffset] = 0xFF;
    expected[protocol::replyField("dataLength").replyOffset] = 3;
    expected[protocol::dataOffset] = 0x0A;
    expected[protocol::dataOffset + 1] = 0x0B;
    expected[protocol::dataOffset + 2] = 0x0C;
    EXPECT_EQ(reply, expected);

    const Bytes longer = parseStatusReply(L"fields:dataLength=65,data=01");
    EXPECT_EQ(longer[protocol::replyField("dataLength").replyOffset], 65);
    EXPECT_EQ(parseStatusReply(L"hex:0102"), (Bytes{0x01, 0x02}));
}

TEST(ReplyDescription, AWrongDescriptionIsRefusedWithWhatIsWrong) {
    const std::wstring tooMuchData = L"fields:data=" + std::wstring(2 * 65, L'a');
    const struct {
        bool status;
        std::wstring description;
        std::string message;
    } cases[] = {
        {false, L"text", "an upload reply is text:TEXT, hex:BYTES or none: \"text\""},
        {false, L"hex:abc", "hex bytes need an even number of digits: \"abc\""},
        {false, L"hex:zz", "not hex bytes: \"zz\""},
        {true, L"status", "a status reply is fields:NAME=VALUE,... or hex:BYTES: \"status\""},
        {true, L"fields:value3", "a field needs NAME=VALUE: \"value3\""},
        {true, tooMuchData, "data holds at most 64 bytes: \"" + std::string(130, 'a') + "\""},
        {true, L"fields:value03=1", "unknown field: \"value03\""},
        {true, L"fields:value17=1", "not a number from 0 to 16: \"17\""},
        {true, L"fields:byte0=256", "not a number from 0 to 255: \"256\""},
        {true, L"fields:value0=-1", "not a number from 0 to 4294967295: \"-1\""},
        {true, L"fields:value0=0x", "not a number from 0 to 4294967295: \"0x\""},
        {true, L"fields:dataLength=4294967296",
         "not a number from 0 to 4294967295: \"4294967296\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(utf8(row.description));
        try {
            row.status ? parseStatusReply(row.description) : parseUploadReply(row.description);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& refused) {
            EXPECT_EQ(refused.what(), row.message);
        }
    }
}

} // namespace
} // namespace kadrel::tools
