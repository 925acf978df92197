#pragma once

#include "core/CommonException.h"
#include "core/OwnedException.h"

#include <cstdint>

namespace com::VornDelvarine {

// An allocation failed.
class IAllocationException : public virtual ICommonException {
public:
    // The number of bytes asked for, by its low 32 bits.
    virtual std::uint32_t getRequestedSize() const noexcept = 0;

protected:
    ~IAllocationException() = default;
};

class AllocationException final : public IAllocationException, private CommonException {
public:
    // The message is kept by pointer: it must be a static text.
    AllocationException(const StackTrace* trace, std::uint32_t requestedSize,
                        const wchar_t* message) noexcept;

    const wchar_t* getMessage() const noexcept override { return messageText(); }
    // Made where memory ran out, so it never asks for more.
    ICommonException* clone() const override { return nullptr; }
    void destroy() noexcept override { delete this; }
    ICommonException* getInnerException() const noexcept override { return innerException.get(); }
    const StackTrace* getStackTrace() const noexcept override { return trace(); }
    std::uint32_t getRequestedSize() const noexcept override { return requestedSize; }

private:
    std::uint32_t requestedSize;
    OwnedException innerException;
};

} // namespace com::VornDelvarine
