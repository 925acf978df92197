#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace com::VornDelvarine::client {

namespace detail {
// Widens each non-null text, with its NUL, into one heap block and points
// its entry of `copies` there; a null text's entry stays null. `lengths` is
// room for the `count` lengths. Returns the block, none when every text is
// null. Throws std::bad_alloc.
std::unique_ptr<wchar_t[]> widenAll(const char* const* texts, std::size_t* lengths,
                                    const wchar_t** copies, std::size_t count);
} // namespace detail

// Heap-held wide copies of a narrow function's text arguments, all in one
// block. Each byte becomes the UTF-16 code unit of the same value (0xE9 is
// U+00E9): a fixed mapping that no locale or code page of the host process
// can change. A null text stays null.
template <std::size_t Count>
class WideCopies {
public:
    // Throws std::bad_alloc when the block cannot be allocated.
    explicit WideCopies(const char* const (&texts)[Count]) {
        std::array<std::size_t, Count> lengths;
        block_ = detail::widenAll(texts, lengths.data(), copies_.data(), Count);
    }

    const wchar_t* operator[](std::size_t index) const noexcept { return copies_[index]; }

private:
    std::array<const wchar_t*, Count> copies_{};
    std::unique_ptr<wchar_t[]> block_;
};

} // namespace com::VornDelvarine::client
