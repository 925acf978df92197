#pragma once

#include "core/InterfacePtr.h"
#include "core/StackTrace.h"
#include "spooler/IWin32Printer.h"
#include "spooler/Win32APIException.h"
#include "spooler/Win32Printer.h"
#include "tests/support/FrameworkTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace kadrel::test {

// What a Win32APIException reported, taken without allocating, so that the
// heap can be balanced around it and the object compared afterwards.
struct CaughtWin32Failure {
    bool thrown = false;
    com::VornDelvarine::win32api::Win32APIId id{};
    com::VornDelvarine::win32api::Win32APIResult result{};
    DWORD lastError = 0;
    com::VornDelvarine::StackTrace trace;

    // The trace name `depth` entries below the top; "" past the bottom.
    const char* name(std::uint32_t depth) const noexcept {
        return depth < trace.storedCount() ? trace.names[trace.storedCount() - 1 - depth] : "";
    }
};

template <class Action>
CaughtWin32Failure catchWin32Failure(Action&& action) {
    CaughtWin32Failure caught;
    try {
        action();
    } catch (const com::VornDelvarine::win32api::IWin32APIException& e) {
        caught.thrown = true;
        caught.id = e.getApiId();
        caught.result = e.getResult();
        caught.lastError = e.getLastError();
        caught.trace = *e.getStackTrace();
    }
    return caught;
}

// The trace names of the printer object and its wrappers, by their last part.
inline std::string printerTraceName(const char* operation) {
    return std::string("com::VornDelvarine::win32api::Win32Printer::") + operation;
}
inline std::string wrapperTraceName(const char* wrapper) {
    return std::string("com::VornDelvarine::win32api::Win32API_") + wrapper;
}

// Opens a printer object as the library does.
inline com::VornDelvarine::InterfacePtr<com::VornDelvarine::win32api::IWin32Printer>
openPrinter(com::VornDelvarine::StackTraceManager& trace, const wchar_t* name) {
    static constexpr char traceName[] = "kadrel::test::openPrinter";
    using com::VornDelvarine::win32api::IWin32Printer;
    using com::VornDelvarine::win32api::Win32Printer;
    return com::VornDelvarine::createInterface<IWin32Printer, Win32Printer>(TRACE_ENTRY(trace),
                                                                            name);
}

// The reference count of `object` as it stands, read by touching it twice.
inline std::uint32_t referencesOf(com::VornDelvarine::IRefCounted2* object) noexcept {
    object->addRef();
    return object->release();
}

} // namespace kadrel::test
