#include "core/StackTrace.h"

#include <algorithm>

namespace com::VornDelvarine {

StackTrace::StackTrace(const StackTrace& other) noexcept : count(other.count) {
    std::copy_n(other.names, other.storedCount(), names);
    std::copy_n(other.lines, other.storedCount(), lines);
}

StackTrace& StackTrace::operator=(const StackTrace& other) noexcept {
    if (this != &other) {
        count = other.count;
        std::copy_n(other.names, other.storedCount(), names);
        std::copy_n(other.lines, other.storedCount(), lines);
    }
    return *this;
}

} // namespace com::VornDelvarine
