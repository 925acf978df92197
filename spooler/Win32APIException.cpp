/*
 * Records a failed Windows call at construction, so that the getters only hand out stored values.
 * The name comes from the id, the system's text from the error code, and the message from both
 * plus the result. A text that could not be made stays null, and its getter returns a literal
 * instead.
 */
#include "spooler/Win32APIException.h"

#include <memory>
#include <new>

namespace com::VornDelvarine::win32api {

namespace {

const StackTrace emptyTrace;

// A negative id becomes a huge index in the cast, so the one comparison rejects it along with 83
// and above.
const wchar_t* nameOf(Win32APIId id) noexcept {
    const auto index = static_cast<std::size_t>(id);
    return index < win32APIIdCount ? Win32APINames[index] : nullptr;
}

OwnedText copyOf(const OwnedText& text) noexcept {
    return text ? copyText(text.get()) : nullptr;
}

} // namespace

// The message is built from the members apiName and lastErrorText, so both must stay declared
// before text: members initialize in declaration order.
Win32APIException::Win32APIException(const StackTrace* trace, Win32APIId apiId,
                                     Win32APIResult result, DWORD lastError) noexcept
    : stackTrace(trace != nullptr ? *trace : emptyTrace), apiId(apiId), apiName(nameOf(apiId)),
      result(result), lastError(lastError), lastErrorText(systemErrorText(lastError)),
      text(formatWin32APIMessage(apiName, result, lastError, lastErrorText.get())) {}

Win32APIException::Win32APIException(const Win32APIException& other) noexcept
    : ICommonException(other), IWin32APIException(other), stackTrace(other.stackTrace),
      innerException(other.innerException), apiId(other.apiId), apiName(other.apiName),
      result(other.result), lastError(other.lastError), lastErrorText(copyOf(other.lastErrorText)),
      text(copyOf(other.text)) {}

Win32APIException::~Win32APIException() = default;

const wchar_t* Win32APIException::getMessage() const noexcept {
    return text ? text.get() : L"Could not create the string representation of this exception";
}

Win32APIException* Win32APIException::clone() const noexcept {
    try {
        // Held by a unique_ptr so that the half-built copy is freed if cloning the inner exception
        // throws.
        std::unique_ptr<Win32APIException> copy(
            new Win32APIException(&stackTrace, apiId, result, lastError));
        // An inner exception that clones to none (an AllocationException)
        // leaves the copy without one; only running out of memory fails it.
        copy->innerException = innerException.clone();
        return copy.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Only for an object made with new, as clone() makes them, never for one thrown by value.
void Win32APIException::destroy() noexcept {
    delete this;
}

ICommonException* Win32APIException::getInnerException() const noexcept {
    return innerException.get();
}

const StackTrace* Win32APIException::getStackTrace() const noexcept {
    return &stackTrace;
}

Win32APIId Win32APIException::getApiId() const noexcept {
    return apiId;
}

const wchar_t* Win32APIException::getApiName() const noexcept {
    return apiName;
}

Win32APIResult Win32APIException::getResult() const noexcept {
    return result;
}

DWORD Win32APIException::getLastError() const noexcept {
    return lastError;
}

// Without a system text this gives the literal, whereas the message shows "(null)" in its place.
const wchar_t* Win32APIException::getLastErrorText() const noexcept {
    return lastErrorText ? lastErrorText.get() : L"Could not create the last error string";
}

} // namespace com::VornDelvarine::win32api
