#pragma once

#include "core/StackTrace.h"

namespace com::VornDelvarine {

// Root of every exception the framework throws. Thrown by value, caught by
// reference; a lasting copy is made only with clone and deleted with destroy,
// since the interface has no public destructor.
class ICommonException {
public:
    virtual const wchar_t* getMessage() const noexcept = 0;
    virtual ICommonException* clone() const = 0;
    virtual void destroy() noexcept = 0;
    virtual ICommonException* getInnerException() const noexcept = 0;
    virtual const StackTrace* getStackTrace() const noexcept = 0;

protected:
    ~ICommonException() = default;
};

} // namespace com::VornDelvarine
