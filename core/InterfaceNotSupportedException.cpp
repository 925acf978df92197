#include "core/InterfaceNotSupportedException.h"

namespace com::VornDelvarine {

// queryInterface is given no trace, so its exception carries an empty one:
// a trace made for each exception and copied by its base while it lives, to
// the end of the constructor's first full-expression. No object is shared,
// so none is initialised on first use: a function-local static would be,
// under the runtime's guard (__cxa_guard_acquire), which takes a lock, and
// the library takes none.
InterfaceNotSupportedException::InterfaceNotSupportedException(
    const _InterfaceId& interfaceId) noexcept
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the base of this exception, not a temporary
    : CommonException(&static_cast<const StackTrace&>(StackTrace()),
                      L"The requested interface is not supported", false),
      interfaceId(interfaceId) {}

ICommonException* InterfaceNotSupportedException::clone() const {
    return new InterfaceNotSupportedException(interfaceId);
}

} // namespace com::VornDelvarine
