#pragma once

#include "base/UniqueResource.h"
#include "core/ICommonException.h"

#include <new>

namespace com::VornDelvarine {

// An exception held through its interface ends with destroy: the interfaces
// have no public destructor.
struct ExceptionTraits {
    using type = ICommonException*;
    static type invalid() noexcept { return nullptr; }
    static void close(type exception) noexcept { exception->destroy(); }
};

// The inner exception of an exception of the family, where a copy is a clone.
//
// The family defines inner exceptions, but nothing in the library sets one:
// every exception starts without one, and its clone and destroy pass one on
// for a caller that does.
class OwnedException : public UniqueResource<ExceptionTraits> {
public:
    OwnedException() noexcept = default;
    // Takes over `exception`, which may be null.
    explicit OwnedException(ICommonException* exception) noexcept : UniqueResource(exception) {}
    // For an exception copied as it is thrown, which must not throw: the
    // source's clone, or none when memory runs out.
    OwnedException(const OwnedException& other) noexcept : UniqueResource(cloneOrNone(other)) {}
    OwnedException(OwnedException&&) noexcept = default;
    OwnedException& operator=(OwnedException&&) noexcept = default;
    OwnedException& operator=(const OwnedException&) = delete;

    // For an exception's clone: the inner exception's clone, none for none.
    // std::bad_alloc propagates, so that the whole clone fails.
    OwnedException clone() const {
        return OwnedException(get() != nullptr ? get()->clone() : nullptr);
    }

private:
    static ICommonException* cloneOrNone(const OwnedException& source) noexcept {
        try {
            return source.clone().release();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
};

} // namespace com::VornDelvarine
