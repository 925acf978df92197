#pragma once

#include <utility>

namespace com::VornDelvarine {

// Owns one value that must be given back exactly once: a handle, or a block
// that the system allocated. What the value is and how it is given back is
// the traits' business:
//
//     struct Traits {
//         using type = HANDLE;
//         static type invalid() noexcept;       // the "none" value, never closed
//         static void close(type value) noexcept;
//     };
//
// A value equal to invalid() is never closed. Null and INVALID_HANDLE_VALUE
// are the "none" of different traits: a call that fails with the other value
// has its result judged before it is handed to an owner.
template <class Traits>
class UniqueResource {
public:
    using type = typename Traits::type;

    UniqueResource() noexcept = default;
    explicit UniqueResource(type value) noexcept : value_(value) {}
    UniqueResource(UniqueResource&& other) noexcept : value_(other.release()) {}
    // Safe on itself: the value is released and taken back, and nothing closes.
    UniqueResource& operator=(UniqueResource&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueResource(const UniqueResource&) = delete;
    UniqueResource& operator=(const UniqueResource&) = delete;
    ~UniqueResource() { reset(); }

    type get() const noexcept { return value_; }
    explicit operator bool() const noexcept { return value_ != Traits::invalid(); }

    // Gives the value up without closing it.
    [[nodiscard]] type release() noexcept { return std::exchange(value_, Traits::invalid()); }
    // Closes the value held, if any, and holds `value` instead.
    void reset(type value = Traits::invalid()) noexcept {
        if (const type old = std::exchange(value_, value); old != Traits::invalid()) {
            Traits::close(old);
        }
    }
    // For a call that returns the value through an out-parameter: closes the
    // value held and gives the address to be filled.
    type* put() noexcept {
        reset();
        return &value_;
    }

private:
    type value_ = Traits::invalid();
};

// Traits for a value that is null or is closed by one function, called
// directly and its result ignored: UniqueResource<NullOrClosedBy<HANDLE,
// &::CloseHandle>>. The owners that the library and the tools share close
// through the call tables instead, so that tests see every close, and so have
// traits of their own (base/UniqueHandle.h, base/UniquePrinterHandle.h).
template <class T, auto closeFunction>
struct NullOrClosedBy {
    using type = T;
    static type invalid() noexcept { return nullptr; }
    static void close(type value) noexcept { closeFunction(value); }
};

} // namespace com::VornDelvarine
