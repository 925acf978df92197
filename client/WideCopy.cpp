#include "client/WideCopy.h"

#include <cstring>

namespace com::VornDelvarine::client {

WideCopy::WideCopy(const char* text) : isNull_(text == nullptr) {
    if (text == nullptr) {
        return;
    }
    const std::size_t length = std::strlen(text);
    text_.resize(length);
    for (std::size_t i = 0; i < length; ++i) {
        text_[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
}

} // namespace com::VornDelvarine::client
