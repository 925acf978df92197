#include "tools/common/SystemText.h"

#include "base/SystemMessage.h"
#include "base/UniqueHandle.h"
#include "tools/common/Utf8.h"

namespace kadrel::tools {

std::string systemText(DWORD error) {
    // In the language the system chooses, the one its user reads.
    const com::VornDelvarine::UniqueLocalText text =
        com::VornDelvarine::fetchSystemMessage(error, 0);
    if (!text || *text.get() == L'\0') {
        return "no text known";
    }
    std::string meaning = utf8(std::wstring_view(text.get()));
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
