#include "tools/service/Admission.h"

#include <utility>

namespace kadrel::tools {
namespace {

using com::VornDelvarine::UniqueHandle;

// How often a turn is looked at: a caller is seen to have taken the count
// within this, so it gets at least the whole timeout from its take.
constexpr DWORD lookEveryMs = 100;

} // namespace

Admission::Admission(UniqueHandle semaphore, std::optional<DWORD> timeoutMs) noexcept
    : semaphore_(std::move(semaphore)), timeoutMs_(timeoutMs) {}

void Admission::admit() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (semaphore_) {
        ::ReleaseSemaphore(semaphore_.get(), 1, nullptr);
    }
    awaitingRequest_ = true;
    takenSinceMs_.reset();
}

void Admission::requestArrived() noexcept {
    const std::lock_guard<std::mutex> lock(mutex_);
    awaitingRequest_ = false;
    takenSinceMs_.reset();
}

bool Admission::countTaken() noexcept {
    if (::WaitForSingleObject(semaphore_.get(), 0) != WAIT_OBJECT_0) {
        return true;
    }
    // No caller was waiting, or it would have had the count: a caller that
    // comes now waits only until this release.
    ::ReleaseSemaphore(semaphore_.get(), 1, nullptr);
    return false;
}

void Admission::watch(HANDLE stop, const std::function<void()>& readmitted) {
    if (!timeoutMs_ || !semaphore_) {
        return;
    }
    while (::WaitForSingleObject(stop, lookEveryMs) == WAIT_TIMEOUT) {
        bool lapsed = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (!awaitingRequest_ || !countTaken()) {
                takenSinceMs_.reset();
                continue;
            }
            const ULONGLONG now = ::GetTickCount64();
            if (!takenSinceMs_) {
                takenSinceMs_ = now;
            } else if (now - *takenSinceMs_ >= *timeoutMs_) {
                takenSinceMs_.reset();
                // Fails only if someone else gave the count back meanwhile:
                // then the next caller is admitted already.
                lapsed = ::ReleaseSemaphore(semaphore_.get(), 1, nullptr) != FALSE;
            }
        }
        if (lapsed) {
            readmitted();
        }
    }
}

} // namespace kadrel::tools
