#include "core/OutOfBoundsException.h"

#include <memory>
#include <new>

namespace com::VornDelvarine {

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): the framework's order: value, then limit
OutOfBoundsException::OutOfBoundsException(const StackTrace* trace, std::uint32_t value,
                                           std::uint32_t limit, const wchar_t* message,
                                           bool copyMessage) noexcept
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the base of this exception, not a temporary
    : CommonException(trace, message, copyMessage), value(value), limit(limit) {}

ICommonException* OutOfBoundsException::clone() const {
    try {
        std::unique_ptr<OutOfBoundsException> copy(
            new OutOfBoundsException(trace(), value, limit, messageText(), holdsMessageCopy()));
        copy->innerException = innerException.clone();
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace com::VornDelvarine
