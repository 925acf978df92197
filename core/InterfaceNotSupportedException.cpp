#include "core/InterfaceNotSupportedException.h"

namespace com::VornDelvarine {

namespace {

// queryInterface is given no trace, so its exception carries an empty one.
const StackTrace* emptyTrace() noexcept {
    static const StackTrace empty;
    return &empty;
}

} // namespace

InterfaceNotSupportedException::InterfaceNotSupportedException(
    const _InterfaceId& interfaceId) noexcept
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the base of this exception, not a temporary
    : CommonException(emptyTrace(), L"The requested interface is not supported", false),
      interfaceId(interfaceId) {}

ICommonException* InterfaceNotSupportedException::clone() const {
    return new InterfaceNotSupportedException(interfaceId);
}

} // namespace com::VornDelvarine
