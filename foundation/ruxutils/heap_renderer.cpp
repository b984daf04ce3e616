#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/heap_watch.h"
#include "foundation/ruxutils/memory_api.h"

namespace RuxUtils {

void* heapAlloc(size_t bytes) noexcept {
    return HeapWatch::noted(ruxmalloc(bytes));
}

void* heapAllocZeroed(size_t bytes) noexcept {
    return HeapWatch::noted(ruxcalloc(bytes, 1));
}

void* heapRealloc(void* block, size_t bytes) noexcept {
    return HeapWatch::noted(ruxrealloc(block, bytes));
}

void heapFree(void* block) noexcept {
    ruxfree(block);
}

} // namespace RuxUtils
