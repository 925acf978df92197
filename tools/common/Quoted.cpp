#include "tools/common/Quoted.h"

#include "tools/common/Utf8.h"

namespace kadrel::tools {

std::string quoted(std::wstring_view text) {
    return "\"" + utf8(text) + "\"";
}

} // namespace kadrel::tools
