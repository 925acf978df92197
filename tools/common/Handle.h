#pragma once

#include <windows.h>

#include <utility>

namespace kadrel::tools {

// Owns one kernel handle whose "none" value is null. Calls that fail with
// INVALID_HANDLE_VALUE (pipes, files) are turned into null by their wrapper
// before the handle gets here, so the two failure values are never mixed.
class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(HANDLE handle) noexcept : handle_(handle) {}
    Handle(Handle&& other) noexcept : handle_(other.release()) {}
    Handle& operator=(Handle&& other) noexcept {
        reset(other.release());
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    HANDLE get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != nullptr; }

    HANDLE release() noexcept { return std::exchange(handle_, nullptr); }
    void reset(HANDLE handle = nullptr) noexcept {
        if (HANDLE old = std::exchange(handle_, handle); old != nullptr) {
            ::CloseHandle(old);
        }
    }

private:
    HANDLE handle_ = nullptr;
};

} // namespace kadrel::tools
