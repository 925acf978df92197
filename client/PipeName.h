#pragma once

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

namespace com::VornDelvarine::client {

// A service pipe's name for one call: its prefix followed by the port name,
// NUL-terminated. A name that fits in MAX_PATH characters with its NUL, as
// every usual port name does, is built in place with no heap block; a longer
// one is held whole on the heap, since a pipe name has no limit of its own.
// Neither is zeroed first: only the name and its NUL are ever read.
class PipeName {
public:
    // Throws std::bad_alloc, for a name too long to be built in place only.
    PipeName(std::wstring_view prefix, std::wstring_view portName) {
        const std::size_t length = prefix.size() + portName.size();
        wchar_t* out = inPlace_.data();
        if (length >= inPlace_.size()) {
            onHeap_.reset(new wchar_t[length + 1]);
            out = onHeap_.get();
        }
        text_ = out;
        out = std::copy(prefix.begin(), prefix.end(), out);
        out = std::copy(portName.begin(), portName.end(), out);
        *out = L'\0';
    }
    // It points into itself.
    PipeName(const PipeName&) = delete;
    PipeName& operator=(const PipeName&) = delete;

    const wchar_t* c_str() const noexcept { return text_; }

private:
    std::array<wchar_t, MAX_PATH> inPlace_;
    std::unique_ptr<wchar_t[]> onHeap_;
    const wchar_t* text_;
};

} // namespace com::VornDelvarine::client
