#include "core/AllocationException.h"

namespace com::VornDelvarine {

AllocationException::AllocationException(const StackTrace* trace, std::uint32_t requestedSize,
                                         const wchar_t* message) noexcept
    // NOLINTNEXTLINE(bugprone-throw-keyword-missing): the base of this exception, not a temporary
    : CommonException(trace, message, false), requestedSize(requestedSize) {}

} // namespace com::VornDelvarine
