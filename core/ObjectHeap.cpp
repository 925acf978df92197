#include "core/ObjectHeap.h"

#include <cstdlib>

namespace com::VornDelvarine {

ObjectHeap& objectHeap() noexcept {
    static ObjectHeap heap{&std::malloc, &std::free};
    return heap;
}

} // namespace com::VornDelvarine
