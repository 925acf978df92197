#pragma once

#include "core/CompilerAttributes.h"
#include "core/IRefCounted2.h"
#include "core/InterfaceNotSupportedException.h"

#include <type_traits>
#include <utility>

namespace com::VornDelvarine {

// The owning handle of one interface pointer. It is made from a freshly
// created object and takes over the creator's reference; createInterface
// below makes both in one step. I is found by InterfaceIdOf<I>. Move-only:
// the library returns handles and passes them into operations by value,
// never shares one.
template <class I>
class InterfacePtr {
public:
    InterfacePtr() noexcept = default;

    // Asks `object` for I and gives up the caller's reference, so a new object
    // ends up owned by the handle alone. An object without I is released,
    // which destroys a new one, before the exception goes on.
    explicit InterfacePtr(IRefCounted2* object) { adopt(object); }
    // The same for an object of a framework class: its three operations are
    // final, so the calls are direct and the identifiers compared when
    // compiled, with the same steps in the same order.
    template <class Object, class = std::enable_if_t<std::is_base_of_v<IRefCounted2, Object> &&
                                                     !std::is_same_v<Object, IRefCounted2>>>
    explicit InterfacePtr(Object* object) {
        adopt(object);
    }
    InterfacePtr(InterfacePtr&& other) noexcept : pointer(std::exchange(other.pointer, nullptr)) {}
    InterfacePtr& operator=(InterfacePtr&& other) noexcept {
        if (this != &other) {
            reset();
            pointer = std::exchange(other.pointer, nullptr);
        }
        return *this;
    }
    InterfacePtr(const InterfacePtr&) = delete;
    InterfacePtr& operator=(const InterfacePtr&) = delete;
    ~InterfacePtr() { reset(); }

    I* get() const noexcept { return pointer; }
    I* operator->() const noexcept { return pointer; }
    I& operator*() const noexcept { return *pointer; }
    explicit operator bool() const noexcept { return pointer != nullptr; }

private:
    template <class Object>
    void adopt(Object* object) {
        if (object == nullptr) {
            return;
        }
        void* wanted = nullptr;
        try {
            object->queryInterface(*InterfaceIdOf<I>::value, &wanted);
        } catch (const IInterfaceNotSupportedException&) {
            object->release();
            throw;
        }
        object->release();
        pointer = static_cast<I*>(wanted);
    }

    void reset() noexcept {
        if (I* const old = std::exchange(pointer, nullptr); old != nullptr) {
            old->release();
        }
    }

    I* pointer = nullptr;
};

// Creates a framework object as `new (trace) Class(trace, args...)` and hands
// it at once to a handle of interface I. The allocation and the constructor
// share the one manager the caller passes, so the statement pushes exactly
// one trace entry however it is laid out in the source. Forced inline: the
// block's release when the constructor throws is a cleanup, and in a frame
// of its own it would cost the constructor's exception one more structured
// exception raised on its way out.
template <class I, class Class, class... Args>
KADREL_FORCE_INLINE inline InterfacePtr<I> createInterface(StackTraceManager& trace,
                                                           Args&&... args) {
    return InterfacePtr<I>(new (trace) Class(trace, std::forward<Args>(args)...));
}

} // namespace com::VornDelvarine
