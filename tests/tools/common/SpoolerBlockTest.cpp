#include "tools/common/SpoolerBlock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstddef>
#include <vector>

namespace kadrel::tools {
namespace {

// An answer's error that the call does not set, leaving what was there.
constexpr DWORD leftAsItWas = 0xFFFFFFFF;

// One answer of the spooler to a size query or a fill.
struct Answer {
    BOOL result;
    DWORD error;
    DWORD needed;
};

struct SpoolerBlockCase {
    const char* what;
    std::vector<Answer> answers;
    bool read;
    DWORD error; // when not read
};

std::vector<Answer> growingForEver() {
    std::vector<Answer> answers;
    for (DWORD needed = 64; answers.size() < 2 * static_cast<std::size_t>(spoolerBlockAttempts);
         needed += 8) {
        answers.push_back({FALSE, ERROR_INSUFFICIENT_BUFFER, needed});
        answers.push_back({FALSE, ERROR_INSUFFICIENT_BUFFER, needed + 8});
    }
    return answers;
}

// The same failed pair at every try.
std::vector<Answer> atEveryTry(const Answer& sizeQuery, const Answer& fill) {
    std::vector<Answer> answers;
    for (int attempt = 0; attempt < spoolerBlockAttempts; ++attempt) {
        answers.push_back(sizeQuery);
        answers.push_back(fill);
    }
    return answers;
}

const SpoolerBlockCase spoolerBlockCases[] = {
    {"nothing to read", {{TRUE, 0, 0}}, true, 0},
    {"sized, then filled", {{FALSE, ERROR_INSUFFICIENT_BUFFER, 40}, {TRUE, 0, 40}}, true, 0},
    {"a size that is no whole number of 8-byte words",
     {{FALSE, ERROR_INSUFFICIENT_BUFFER, 41}, {TRUE, 0, 41}},
     true,
     0},
    {"grew between size query and fill, twice",
     {{FALSE, ERROR_INSUFFICIENT_BUFFER, 40},
      {FALSE, ERROR_INSUFFICIENT_BUFFER, 80},
      {FALSE, ERROR_INSUFFICIENT_BUFFER, 80},
      {FALSE, ERROR_INSUFFICIENT_BUFFER, 120},
      {FALSE, ERROR_INSUFFICIENT_BUFFER, 120},
      {TRUE, 0, 120}},
     true,
     0},
    {"a printer of the list went away while it was read",
     {{FALSE, ERROR_INSUFFICIENT_BUFFER, 40},
      {FALSE, ERROR_INVALID_PRINTER_NAME, 0},
      {FALSE, ERROR_INSUFFICIENT_BUFFER, 24},
      {TRUE, 0, 24}},
     true,
     0},
    {"a list read while it changed, the call failing without a reason",
     {{FALSE, ERROR_INSUFFICIENT_BUFFER, 40},
      {FALSE, ERROR_SUCCESS, 40},
      {FALSE, ERROR_INSUFFICIENT_BUFFER, 48},
      {TRUE, 0, 48}},
     true,
     0},
    {"a list read while it changed, the size query failing without setting an error",
     {{FALSE, leftAsItWas, 0}, {FALSE, ERROR_INSUFFICIENT_BUFFER, 48}, {TRUE, 0, 48}},
     true,
     0},
    {"the size query's own failure", {{FALSE, ERROR_ACCESS_DENIED, 0}}, false, ERROR_ACCESS_DENIED},
    {"the fill's own failure",
     {{FALSE, ERROR_INSUFFICIENT_BUFFER, 40}, {FALSE, ERROR_INVALID_HANDLE, 40}},
     false,
     ERROR_INVALID_HANDLE},
    {"an answer that grows at every try", growingForEver(), false, ERROR_INSUFFICIENT_BUFFER},
    {"a list that changes at every try, the call failing without a reason",
     atEveryTry({FALSE, ERROR_INSUFFICIENT_BUFFER, 40}, {FALSE, ERROR_SUCCESS, 40}), false,
     ERROR_RETRY},
};

// Each size query that gives a size must be followed by a fill of a block of
// that size, and a pair is asked again only when the answer changed in
// between.
TEST(SpoolerBlock, IsReadAgainOnlyWhileTheAnswerChangesBetweenSizeQueryAndFill) {
    for (const SpoolerBlockCase& row : spoolerBlockCases) {
        SCOPED_TRACE(row.what);
        std::size_t calls = 0;
        bool fillNext = false;
        DWORD lastNeeded = 0;
        // What an earlier call of the thread left behind.
        ::SetLastError(ERROR_FILE_NOT_FOUND);
        const auto block = readSpoolerBlock([&](BYTE* buffer, DWORD size, DWORD* needed) {
            const bool fill = buffer != nullptr;
            EXPECT_EQ(fill, fillNext) << "call " << calls;
            if (fill) {
                EXPECT_EQ(size, lastNeeded) << "call " << calls;
            } else {
                EXPECT_EQ(size, 0u) << "call " << calls;
            }
            if (calls >= row.answers.size()) {
                ADD_FAILURE() << "asked once more than scripted";
                ::SetLastError(ERROR_GEN_FAILURE);
                return FALSE;
            }
            const Answer& answer = row.answers[calls++];
            *needed = answer.needed;
            lastNeeded = answer.needed;
            fillNext = !fill && !answer.result && answer.error == ERROR_INSUFFICIENT_BUFFER;
            if (answer.error != leftAsItWas) {
                ::SetLastError(answer.error);
            }
            return answer.result;
        });
        EXPECT_EQ(calls, row.answers.size());
        ASSERT_EQ(block.has_value(), row.read);
        if (row.read) {
            EXPECT_GE(block->size() * sizeof(block->front()), row.answers.back().needed);
        } else {
            EXPECT_EQ(::GetLastError(), row.error);
        }
    }
}

} // namespace
} // namespace kadrel::tools
