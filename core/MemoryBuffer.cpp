#include "core/MemoryBuffer.h"

#include "core/AllocationException.h"
#include "core/OutOfBoundsException.h"

#include <new>

namespace com::VornDelvarine {

MemoryBuffer::MemoryBuffer(StackTraceManager& trace, std::uint32_t capacity)
    : size(capacity), bytes(nullptr) {
    static constexpr char traceName[] = "com::VornDelvarine::MemoryBuffer::MemoryBuffer";
    try {
        bytes = new std::uint8_t[capacity];
    } catch (const std::bad_alloc&) {
        throw exceptionAt<AllocationException>(
            trace, traceName, __LINE__, capacity,
            L"MemoryBuffer constructor could not allocate buffer");
    }
}

MemoryBuffer::~MemoryBuffer() {
    delete[] bytes;
}

std::uint32_t MemoryBuffer::getSize(StackTraceManager&) const noexcept {
    return size;
}

void MemoryBuffer::setSize(StackTraceManager& trace, std::uint32_t newSize) {
    static constexpr char traceName[] = "com::VornDelvarine::MemoryBuffer::setSize";
    if (newSize > size) {
        throw exceptionAt<OutOfBoundsException>(
            trace, traceName, __LINE__, newSize, size,
            L"MemoryBuffer::setSize - buffer enlargement not supported", false);
    }
    size = newSize;
}

std::uint8_t* MemoryBuffer::getBuffer(StackTraceManager&) noexcept {
    return bytes;
}

} // namespace com::VornDelvarine
