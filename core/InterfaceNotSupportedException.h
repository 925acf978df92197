#pragma once

#include "core/CommonException.h"
#include "core/InterfaceId.h"

namespace com::VornDelvarine {

// An object was asked for an interface that it does not have.
class IInterfaceNotSupportedException : public virtual ICommonException {
public:
    // The identifier that was asked for.
    virtual const _InterfaceId* getInterfaceId() const noexcept = 0;

protected:
    ~IInterfaceNotSupportedException() = default;
};

// Thrown by queryInterface, which is given no trace: its trace is always empty
// and its message fixed.
class InterfaceNotSupportedException final : public IInterfaceNotSupportedException,
                                             private CommonException {
public:
    explicit InterfaceNotSupportedException(const _InterfaceId& interfaceId) noexcept;

    const wchar_t* getMessage() const noexcept override { return messageText(); }
    // A new exception for the same identifier; std::bad_alloc propagates.
    ICommonException* clone() const override;
    void destroy() noexcept override { delete this; }
    ICommonException* getInnerException() const noexcept override { return nullptr; }
    const StackTrace* getStackTrace() const noexcept override { return trace(); }
    const _InterfaceId* getInterfaceId() const noexcept override { return &interfaceId; }

private:
    _InterfaceId interfaceId;
};

} // namespace com::VornDelvarine
