#pragma once

#include "core/CommonException.h"
#include "core/OwnedException.h"

#include <cstdint>

namespace com::VornDelvarine {

// A value broke a limit.
class IOutOfBoundsException : public virtual ICommonException {
public:
    virtual std::uint32_t getValue() const noexcept = 0;
    virtual std::uint32_t getLimit() const noexcept = 0;

protected:
    ~IOutOfBoundsException() = default;
};

class OutOfBoundsException final : public IOutOfBoundsException, private CommonException {
public:
    OutOfBoundsException(const StackTrace* trace, std::uint32_t value, std::uint32_t limit,
                         const wchar_t* message, bool copyMessage) noexcept;

    const wchar_t* getMessage() const noexcept override { return messageText(); }
    // A copied message is copied again and a lent one lent again; null when
    // memory runs out.
    ICommonException* clone() const override;
    void destroy() noexcept override { delete this; }
    ICommonException* getInnerException() const noexcept override { return innerException.get(); }
    const StackTrace* getStackTrace() const noexcept override { return trace(); }
    std::uint32_t getValue() const noexcept override { return value; }
    std::uint32_t getLimit() const noexcept override { return limit; }

private:
    std::uint32_t value;
    std::uint32_t limit;
    OwnedException innerException;
};

} // namespace com::VornDelvarine
