#pragma once

#include "core/InterfaceId.h"
#include "core/StackTraceManager.h"

#include <cstddef>
#include <cstdint>

namespace com::VornDelvarine {

// Root of every framework interface. Objects are created on the runtime heap
// with `new (trace) Class(trace, ...)`, start with one reference, and destroy
// themselves when the last reference is released.
class IRefCounted2 {
public:
    // Stores the object's pointer in *out and adds a reference when the object
    // has the interface `id`; otherwise stores null and throws
    // InterfaceNotSupportedException.
    virtual void queryInterface(const _InterfaceId& id, void** out) = 0;
    // Both return the count after the change; release returns 0 once it has
    // destroyed the object.
    virtual std::uint32_t addRef() noexcept = 0;
    virtual std::uint32_t release() noexcept = 0;

    // Never returns null: when the heap is exhausted it throws
    // AllocationException with the caller's trace.
    static void* operator new(std::size_t size, StackTraceManager& trace);
    // Gives the block back when the constructor of an object being created throws.
    static void operator delete(void* block, StackTraceManager& trace) noexcept;
    // NOLINTNEXTLINE(misc-new-delete-overloads,cert-dcl54-cpp): objects come only from new(trace)
    static void operator delete(void* block) noexcept;

protected:
    ~IRefCounted2() = default;
};

// The identifier by which InterfacePtr asks for interface I. Each interface
// specialises it next to its declaration; an interface without one cannot be
// held.
template <class I>
struct InterfaceIdOf;

template <>
struct InterfaceIdOf<IRefCounted2> {
    static constexpr const _InterfaceId* value = &IID_IRefCounted2;
};

} // namespace com::VornDelvarine
