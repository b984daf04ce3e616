#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/heap_watch.h"

#include <cstdlib>

namespace RuxUtils {

// The C runtime may answer null for 0 bytes, which would read as a failure.

void* heapAlloc(size_t bytes) noexcept {
    return HeapWatch::noted(std::malloc(bytes ? bytes : 1));
}

void* heapAllocZeroed(size_t bytes) noexcept {
    return HeapWatch::noted(std::calloc(bytes ? bytes : 1, 1));
}

void* heapRealloc(void* block, size_t bytes) noexcept {
    return HeapWatch::noted(std::realloc(block, bytes ? bytes : 1));
}

void heapFree(void* block) noexcept {
    std::free(block);
}

} // namespace RuxUtils
