#pragma once

#include <cstdint>

namespace com::VornDelvarine::win32api {

// How the value of a Win32APIResult is read, and so how a message prints it.
enum Win32APIResultType : std::int32_t {
    ResultType_UINT32 = 0,
    ResultType_bool = 1,
    ResultType_INT32 = 2,
    ResultType_HRESULT = 3,
    ResultType_HANDLE = 4,
    ResultType_uintptr_t = 5,
    ResultType_ATOM = 6,
    ResultType_HWND = 7,
    ResultType_LONG_PTR = 8,
    ResultType_PVOID = 9,
};

// What a failed Windows function returned, wide enough for any of the types.
struct Win32APIResult {
    Win32APIResultType type;
    std::uint64_t value;
};

} // namespace com::VornDelvarine::win32api
