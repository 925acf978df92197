#pragma once

#include "base/KernelCalls.h"
#include "base/UniqueResource.h"

namespace com::VornDelvarine {

// What the kernel hands out to the library and the tools, given back through
// the kernel call table so that tests see every close.

// A kernel handle whose "none" is null (semaphores, events, mutexes, threads,
// processes). A call that fails with INVALID_HANDLE_VALUE (a pipe, a file) is
// judged before its handle gets here, so the two failure values are never
// mixed.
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
