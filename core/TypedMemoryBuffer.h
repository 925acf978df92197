#pragma once

#include "core/AllocationException.h"
#include "core/IRefCounted2.h"
#include "core/RefCounted.h"

#include <cstdint>
#include <new>

namespace com::VornDelvarine {

// A heap block that holds one spooler information record of type T followed
// by the data its pointer fields refer to. `id` is the address of the
// interface's identifier constant.
template <class T, const _InterfaceId* id>
class ITypedMemoryBuffer : public IRefCounted2 {
public:
    // Both give the record at the start of the block.
    virtual T* getData(StackTraceManager& trace) noexcept = 0;
    virtual T* getRecord(StackTraceManager& trace) noexcept = 0;

protected:
    ~ITypedMemoryBuffer() = default;
};

template <class T, const _InterfaceId* id>
struct InterfaceIdOf<ITypedMemoryBuffer<T, id>> {
    static constexpr const _InterfaceId* value = id;
};

// The trace name of each instance's constructor, `value`, a static text.
// The layer that holds the records gives one for each instance it uses
// (spooler/RecordBuffers.h).
template <class T, const _InterfaceId* id>
struct TypedBufferTraceName;

template <class T, const _InterfaceId* id>
class TypedMemoryBuffer final : public RefCounted<ITypedMemoryBuffer<T, id>> {
public:
    // `count` is the byte size the spooler asked for, record and data together;
    // it is not compared with the size of T. The block is not initialised.
    // When it cannot be allocated the constructor throws AllocationException
    // for `count` bytes.
    TypedMemoryBuffer(StackTraceManager& trace, std::uint32_t count) {
        static constexpr const char* traceName = TypedBufferTraceName<T, id>::value;
        try {
            data = new std::uint8_t[count];
        } catch (const std::bad_alloc&) {
            throw exceptionAt<AllocationException>(
                trace, traceName, __LINE__, count,
                L"TypedMemoryBuffer constructor could not allocate buffer");
        }
    }

    T* getData(StackTraceManager&) noexcept override { return reinterpret_cast<T*>(data); }
    T* getRecord(StackTraceManager&) noexcept override { return reinterpret_cast<T*>(data); }

private:
    ~TypedMemoryBuffer() override { delete[] data; }

    std::uint8_t* data = nullptr;
};

} // namespace com::VornDelvarine
