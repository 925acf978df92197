#pragma once

#include "core/IRefCounted2.h"
#include "core/InterfaceNotSupportedException.h"

#include <atomic>
#include <cstdint>

namespace com::VornDelvarine {

// The reference count and the three IRefCounted2 operations of a concrete
// class that implements one framework interface:
//     class MemoryBuffer final : public RefCounted<IMemoryBuffer> { ... };
// The object answers to IID_IRefCounted2 and to InterfaceIdOf<Interface>, and
// to nothing else. The count is the first data member of every such object.
template <class Interface>
class RefCounted : public Interface {
public:
    void queryInterface(const _InterfaceId& id, void** out) final {
        if (id == IID_IRefCounted2) {
            *out = static_cast<IRefCounted2*>(this);
        } else if (id == *InterfaceIdOf<Interface>::value) {
            *out = static_cast<Interface*>(this);
        } else {
            *out = nullptr;
            throw InterfaceNotSupportedException(id);
        }
        addRef();
    }

    std::uint32_t addRef() noexcept final {
        return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
    }

    std::uint32_t release() noexcept final {
        // Release ordering publishes this holder's writes to whichever thread
        // destroys the object; that thread acquires them before it does.
        const std::uint32_t remaining = refCount.fetch_sub(1, std::memory_order_release) - 1;
        if (remaining == 0) {
            std::atomic_thread_fence(std::memory_order_acquire);
            delete this;
        }
        return remaining;
    }

protected:
    RefCounted() noexcept = default;
    // Comes after every interface operation; runs only from release.
    virtual ~RefCounted() = default;

private:
    // The creator's reference.
    std::atomic<std::uint32_t> refCount{1};
};

} // namespace com::VornDelvarine
