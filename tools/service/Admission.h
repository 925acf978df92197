#pragma once

#include "base/UniqueHandle.h"

#include <windows.h>

#include <functional>
#include <mutex>
#include <optional>

namespace kadrel::tools {

// The admission of upload callers to one port, one at a time, through the
// port's semaphore (maximum count 1). A caller takes the count and never
// gives it back; the service releases it to admit the next one.
//
// The service cannot see who takes the count: it knows only when it
// released it and when an upload request came in. So a caller that takes
// its turn and goes away without calling would hold up the port for ever;
// with a timeout, a count seen taken for that long with no upload request
// since the last admission is given out again. The time counts from when
// the count is first seen taken, not from the release: a turn that waited
// unclaimed for a while is not cut short for the caller that claims it.
class Admission {
public:
    // `timeoutMs` empty: admissions come from admit() alone. A null
    // `semaphore`: the port has none, and every caller goes ahead.
    Admission(com::VornDelvarine::UniqueHandle semaphore, std::optional<DWORD> timeoutMs) noexcept;

    // Admits the next caller. A count that is still there stays the one
    // admission: the maximum of 1 lets no second one pile up.
    void admit() noexcept;
    // An upload request came in: as far as the service can tell, the
    // admitted caller has called.
    void requestArrived() noexcept;
    // Until `stop` is set, gives a lapsed turn to the next caller and then
    // calls `readmitted`. Returns at once without a timeout.
    void watch(HANDLE stop, const std::function<void()>& readmitted);

private:
    // Whether a caller holds the count: the count is taken and given back
    // at once if it is still there, so that nobody is kept waiting.
    bool countTaken() noexcept;

    const com::VornDelvarine::UniqueHandle semaphore_;
    const std::optional<DWORD> timeoutMs_;
    std::mutex mutex_;
    bool awaitingRequest_ = false;
    std::optional<ULONGLONG> takenSinceMs_;
};

} // namespace kadrel::tools
