#include "client/WideCopy.h"

#include <algorithm>
#include <cstring>

namespace com::VornDelvarine::client::detail {

std::unique_ptr<wchar_t[]> widenAll(const char* const* texts, std::size_t* lengths,
                                    const wchar_t** copies, std::size_t count) {
    // Each text is scanned once: its length, NUL included, serves the block's
    // size and then the copy.
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        lengths[i] = texts[i] != nullptr ? std::strlen(texts[i]) + 1 : 0;
        total += lengths[i];
    }
    if (total == 0) {
        return nullptr;
    }
    // Not zeroed: every character is written below.
    std::unique_ptr<wchar_t[]> block(new wchar_t[total]);
    wchar_t* next = block.get();
    for (std::size_t i = 0; i < count; ++i) {
        if (texts[i] == nullptr) {
            copies[i] = nullptr;
            continue;
        }
        copies[i] = next;
        next = std::transform(texts[i], texts[i] + lengths[i], next, [](char c) {
            return static_cast<wchar_t>(static_cast<unsigned char>(c));
        });
    }
    return block;
}

} // namespace com::VornDelvarine::client::detail
