#pragma once

#include "core/KernelCalls.h"

#include <utility>

namespace com::VornDelvarine {

// Owns one kernel handle whose "none" value is null (semaphores, events,
// processes; not file handles, whose failure value is INVALID_HANDLE_VALUE).
class UniqueHandle {
public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(HANDLE handle) noexcept : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    HANDLE release() noexcept { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) noexcept {
        if (HANDLE old = std::exchange(handle_, handle); old != nullptr) {
            kernelCalls().closeHandle(old);
        }
    }

private:
    HANDLE handle_ = nullptr;
};

} // namespace com::VornDelvarine
