#pragma once

#include "base/KernelCalls.h"
#include "base/UniqueResource.h"

namespace com::VornDelvarine {

// What the library's kernel calls hand out, given back through the kernel call
// table so that tests see every close.

// A kernel handle whose "none" is null (semaphores, events, processes; not
// file handles, whose failure value is INVALID_HANDLE_VALUE).
struct KernelHandleTraits {
    using type = HANDLE;
    static type invalid() noexcept { return nullptr; }
    static void close(type handle) noexcept { kernelCalls().closeHandle(handle); }
};
using UniqueHandle = UniqueResource<KernelHandleTraits>;

// A text that FormatMessageW allocated (FORMAT_MESSAGE_ALLOCATE_BUFFER).
struct LocalTextTraits {
    using type = wchar_t*;
    static type invalid() noexcept { return nullptr; }
    static void close(type text) noexcept { kernelCalls().localFree(text); }
};
using UniqueLocalText = UniqueResource<LocalTextTraits>;

} // namespace com::VornDelvarine
