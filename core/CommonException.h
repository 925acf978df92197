#pragma once

#include "core/ICommonException.h"
#include "core/StackTrace.h"

#include <cstddef>

namespace com::VornDelvarine {

// The message and the trace copy that the framework's exceptions share; each
// concrete exception derives from it privately, as its implementation.
//
// It and every exception interface derive virtually from ICommonException, so
// that a concrete exception holds one ICommonException and can be caught and
// held as one, although it reaches it along both of its bases.
class CommonException : public virtual ICommonException {
public:
    // Room for a copied message of up to 50 characters and its terminator.
    static constexpr std::size_t messageStoreLength = 51;

    // Copies the trace's open entries. With copyMessage false the caller's
    // text is kept by pointer and must outlive the exception; otherwise it is
    // copied, and a copy that cannot be allocated is replaced by a fixed text.
    CommonException(const StackTrace* trace, const wchar_t* message, bool copyMessage) noexcept;
    // A copy takes its own copy of a copied message, never the source's store
    // or heap block, so either can be destroyed first.
    CommonException(const CommonException& other) noexcept;
    CommonException& operator=(const CommonException&) = delete;
    virtual ~CommonException();

protected:
    const wchar_t* messageText() const noexcept { return message; }
    const StackTrace* trace() const noexcept { return &stackTrace; }
    // True when the message is this object's own copy, inline or on the heap,
    // rather than a text it was lent.
    bool holdsMessageCopy() const noexcept { return ownsMessage || message == messageStore; }

private:
    void takeMessage(const wchar_t* text, bool copy) noexcept;

    const wchar_t* message;
    bool ownsMessage;
    wchar_t messageStore[messageStoreLength];
    StackTrace stackTrace;
};

} // namespace com::VornDelvarine
