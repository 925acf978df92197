#include "core/IRefCounted2.h"

#include "core/AllocationException.h"
#include "core/ObjectHeap.h"

namespace com::VornDelvarine {

void* IRefCounted2::operator new(std::size_t size, StackTraceManager& trace) {
    static constexpr char traceName[] = "com::VornDelvarine::IRefCounted2::operator new";
    if (void* const block = objectHeap().allocate(size); block != nullptr) {
        return block;
    }
    throw exceptionAt<AllocationException>(trace, traceName, __LINE__,
                                           static_cast<std::uint32_t>(size),
                                           L"IRefCounted2::new - failed to allocate memory");
}

void IRefCounted2::operator delete(void* block, StackTraceManager&) noexcept {
    objectHeap().deallocate(block);
}

// NOLINTNEXTLINE(misc-new-delete-overloads,cert-dcl54-cpp): objects come only from new(trace)
void IRefCounted2::operator delete(void* block) noexcept {
    objectHeap().deallocate(block);
}

} // namespace com::VornDelvarine
