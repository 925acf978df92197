#include "bench/RaiseCount.h"

#include "base/UniqueResource.h"

#include <windows.h>

#include <atomic>
#include <stdexcept>

namespace kadrel::bench {
namespace {

std::atomic<long> raises{0};

LONG CALLBACK countRaise(EXCEPTION_POINTERS*) {
    raises.fetch_add(1, std::memory_order_relaxed);
    return EXCEPTION_CONTINUE_SEARCH;
}

using UniqueVectoredHandler = com::VornDelvarine::UniqueResource<
    com::VornDelvarine::NullOrClosedBy<void*, &::RemoveVectoredExceptionHandler>>;

} // namespace

long raisesDuring(const std::function<void()>& action) {
    const UniqueVectoredHandler handler(::AddVectoredExceptionHandler(1, &countRaise));
    if (!handler) {
        throw std::runtime_error("no vectored exception handler could be added");
    }
    raises = 0;
    action();
    return raises.load();
}

} // namespace kadrel::bench
