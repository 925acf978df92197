#include "tools/common/SystemText.h"

#include "base/UniqueHandle.h"
#include "tools/common/Utf8.h"

namespace kadrel::tools {

std::string systemText(DWORD error) {
    com::VornDelvarine::UniqueLocalText text;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(text.put()), 0, nullptr);
    if (length == 0) {
        return "no text known";
    }
    std::string meaning = utf8(std::wstring_view(text.get(), length));
    // The system's texts end in a full stop and a line break.
    while (!meaning.empty() && (meaning.back() == '\n' || meaning.back() == '\r' ||
                                meaning.back() == ' ' || meaning.back() == '.')) {
        meaning.pop_back();
    }
    return meaning;
}

std::string errorText(DWORD error) {
    return "error " + std::to_string(error) + " (" + systemText(error) + ")";
}

} // namespace kadrel::tools
