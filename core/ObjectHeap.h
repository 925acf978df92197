#pragma once

#include <cstddef>
#include <cstdlib>

namespace com::VornDelvarine {

// The runtime heap that framework objects are made on, reached through one
// table so that tests can count the objects made and freed and can make an
// object's allocation fail. It starts out set to malloc and free; the library
// only reads it. Internal: nothing of it is exported from the DLL.
struct ObjectHeap {
    void* (*allocate)(std::size_t size);
    void (*deallocate)(void* block);
};

// Inline, as every framework object is made and freed through it.
inline ObjectHeap& objectHeap() noexcept {
    static ObjectHeap heap{&std::malloc, &std::free};
    return heap;
}

} // namespace com::VornDelvarine
