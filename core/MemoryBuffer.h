#pragma once

#include "core/IMemoryBuffer.h"
#include "core/RefCounted.h"

#include <cstdint>

namespace com::VornDelvarine {

class MemoryBuffer final : public RefCounted<IMemoryBuffer> {
public:
    // The block is not initialised. When it cannot be allocated the
    // constructor throws AllocationException for `capacity` bytes.
    MemoryBuffer(StackTraceManager& trace, std::uint32_t capacity);

    std::uint32_t getSize(StackTraceManager& trace) const noexcept override;
    void setSize(StackTraceManager& trace, std::uint32_t newSize) override;
    std::uint8_t* getBuffer(StackTraceManager& trace) noexcept override;

private:
    ~MemoryBuffer() override;

    std::uint32_t size;
    // Exactly the capacity, which is not kept: the bytes behind a lowered size
    // stay allocated but cannot be reached through the size again.
    std::uint8_t* bytes;
};

} // namespace com::VornDelvarine
