#pragma once

#include <cstdint>

namespace com::VornDelvarine {

// The functions in progress on one call chain, each with the source line it
// stands at. It exists to be copied into an exception where one is made.
// Names are static texts held by pointer, so a push is a few word stores.
class StackTrace {
public:
    static constexpr std::uint32_t capacity = 50;

    StackTrace() noexcept : count(0) {}
    // Copies the open entries only: slots at and above count were never
    // written and are not read.
    StackTrace(const StackTrace& other) noexcept;
    StackTrace& operator=(const StackTrace& other) noexcept;
    virtual ~StackTrace() = default;

    // Number of stored entries: count, but never more than the arrays hold.
    std::uint32_t storedCount() const noexcept { return count < capacity ? count : capacity; }

    const char* names[capacity];
    std::uint32_t lines[capacity];
    // Keeps counting past capacity; only the first capacity entries are stored.
    std::uint32_t count;
};

} // namespace com::VornDelvarine
