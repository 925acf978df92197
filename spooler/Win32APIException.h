#pragma once

#include "core/ICommonException.h"
#include "core/OwnedException.h"
#include "core/StackTrace.h"
#include "spooler/Win32APIExceptionText.h"
#include "spooler/Win32APIId.h"
#include "spooler/Win32APIResult.h"

#include <windows.h>

namespace com::VornDelvarine::win32api {

// A failed Windows call: which function, what it returned, the error code and
// the system's text for it. Derives from ICommonException as the other
// exception interfaces do, virtually.
class IWin32APIException : public virtual ICommonException {
public:
    virtual Win32APIId getApiId() const noexcept = 0;
    virtual const wchar_t* getApiName() const noexcept = 0;
    virtual Win32APIResult getResult() const noexcept = 0;
    virtual DWORD getLastError() const noexcept = 0;
    virtual const wchar_t* getLastErrorText() const noexcept = 0;

protected:
    ~IWin32APIException() = default;
};

// Both texts are made once, while the exception is constructed: a handler
// far from the failure still finds the system's text for the code it had.
// Construction never throws; a text that cannot be made is replaced by a
// fixed one when asked for.
class Win32APIException final : public IWin32APIException {
public:
    // Copies the trace; a null one is taken as empty.
    Win32APIException(const StackTrace* trace, Win32APIId apiId, Win32APIResult result,
                      DWORD lastError) noexcept;
    // For throwing by value: the copy owns texts and an inner exception of
    // its own.
    Win32APIException(const Win32APIException& other) noexcept;
    Win32APIException& operator=(const Win32APIException&) = delete;

    const wchar_t* getMessage() const noexcept override;
    // Fetches the system's text again and formats its own message; null when
    // memory runs out.
    Win32APIException* clone() const noexcept override;
    void destroy() noexcept override;
    ICommonException* getInnerException() const noexcept override;
    const StackTrace* getStackTrace() const noexcept override;

    Win32APIId getApiId() const noexcept override;
    const wchar_t* getApiName() const noexcept override;
    Win32APIResult getResult() const noexcept override;
    DWORD getLastError() const noexcept override;
    const wchar_t* getLastErrorText() const noexcept override;

    virtual ~Win32APIException();

private:
    StackTrace stackTrace;
    OwnedException innerException;
    Win32APIId apiId;
    const wchar_t* apiName;
    Win32APIResult result;
    DWORD lastError;
    OwnedText lastErrorText;
    OwnedText text;
};

} // namespace com::VornDelvarine::win32api
