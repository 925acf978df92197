#include "core/CommonException.h"

#include <cwchar>
#include <new>

namespace com::VornDelvarine {

namespace {

constexpr wchar_t messageStoreFailure[] =
    L"CommonException constructor could not allocate message store";

} // namespace

CommonException::CommonException(const StackTrace* trace, const wchar_t* message,
                                 bool copyMessage) noexcept
    : ICommonException(), message(nullptr), ownsMessage(false), stackTrace(*trace) {
    takeMessage(message, copyMessage);
}

CommonException::CommonException(const CommonException& other) noexcept
    : ICommonException(other), message(nullptr), ownsMessage(false), stackTrace(other.stackTrace) {
    takeMessage(other.message, other.holdsMessageCopy());
}

CommonException::~CommonException() {
    if (ownsMessage) {
        delete[] message;
    }
}

void CommonException::takeMessage(const wchar_t* text, bool copy) noexcept {
    if (!copy) {
        message = text;
        return;
    }
    const std::size_t length = std::wcslen(text);
    if (length < messageStoreLength) {
        std::wmemcpy(messageStore, text, length);
        messageStore[length] = L'\0';
        message = messageStore;
        return;
    }
    try {
        wchar_t* const heapCopy = new wchar_t[length + 1];
        std::wmemcpy(heapCopy, text, length + 1);
        message = heapCopy;
        ownsMessage = true;
    } catch (const std::bad_alloc&) {
        // An exception that is being made for a failure must still be made.
        message = messageStoreFailure;
    }
}

} // namespace com::VornDelvarine
