#pragma once

#include "core/IRefCounted2.h"

#include <cstdint>

namespace com::VornDelvarine {

// A heap block of raw bytes with a fixed capacity and a size that can only be
// lowered.
class IMemoryBuffer : public IRefCounted2 {
public:
    virtual std::uint32_t getSize(StackTraceManager& trace) const noexcept = 0;
    // Lowers the size, or keeps it; asking for more than the current size
    // throws OutOfBoundsException and changes nothing.
    virtual void setSize(StackTraceManager& trace, std::uint32_t size) = 0;
    // The first byte of the block, whatever the current size.
    virtual std::uint8_t* getBuffer(StackTraceManager& trace) noexcept = 0;

protected:
    ~IMemoryBuffer() = default;
};

template <>
struct InterfaceIdOf<IMemoryBuffer> {
    static constexpr const _InterfaceId* value = &IID_IMemoryBuffer;
};

} // namespace com::VornDelvarine
