#include "tools/cli/ErrorMeaning.h"

#include "tools/common/Utf8.h"

#include <algorithm>
#include <iterator>
#include <memory>

namespace kadrel::tools {
namespace {

struct Meaning {
    DWORD error;
    const char* text;
};

constexpr Meaning uploadMeanings[] = {
    {ERROR_SUCCESS, "finished"},
    {1, "service answered something else"},
    {ERROR_FILE_NOT_FOUND, "no service: no upload pipe for the port within 1000 ms"},
    {ERROR_ACCESS_DENIED, "failed inside the library: out of memory"},
    {ERROR_NOT_READY, "service answered nothing"},
    {ERROR_INVALID_PARAMETER, "invalid parameter: no port name"},
    {ERROR_BROKEN_PIPE, "pipe broken for 60 s"},
    {ERROR_BAD_PIPE, "pipe bad for 60 s"},
    {ERROR_PIPE_NOT_CONNECTED, "service closed the pipe without answering"},
    {ERROR_MORE_DATA, "service answered more than 260 bytes"},
};

constexpr Meaning statusMeanings[] = {
    {ERROR_SUCCESS, "status read"},
    {ERROR_FILE_NOT_FOUND, "no service: no status pipe for the printer's port within 1000 ms"},
    {ERROR_ACCESS_DENIED,
     "printer unknown or cannot be opened, has no port name, or memory ran out"},
    {ERROR_NOT_READY,
     "service's reply not usable: not 192 bytes, all zero, or data length above 64"},
    {ERROR_INVALID_PARAMETER, "invalid parameter"},
    {ERROR_PIPE_NOT_CONNECTED, "service closed the pipe without answering"},
    {ERROR_MORE_DATA, "service's reply longer than 192 bytes"},
};

std::string systemText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    const std::unique_ptr<wchar_t, decltype(&::LocalFree)> owner(text, &::LocalFree);
    if (length == 0) {
        return "unknown error";
    }
    std::string result = utf8(std::wstring_view(text, length));
    // The system's texts end in a line break.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result;
}

} // namespace

std::string errorMeaning(Operation operation, DWORD error) {
    const auto find = [error](const auto& table) -> const char* {
        const auto found = std::find_if(std::begin(table), std::end(table),
                                        [error](const Meaning& m) { return m.error == error; });
        return found == std::end(table) ? nullptr : found->text;
    };
    const char* text = operation == Operation::upload ? find(uploadMeanings) : find(statusMeanings);
    return text != nullptr ? text : systemText(error);
}

} // namespace kadrel::tools
