#include "foundation/ruxutils/heap.h"
#include "foundation/ruxutils/memory_api.h"

namespace RuxUtils {

void* heapAlloc(size_t bytes) noexcept {
    return ruxmalloc(bytes);
}

void* heapAllocZeroed(size_t bytes) noexcept {
    return ruxcalloc(bytes, 1);
}

void* heapRealloc(void* block, size_t bytes) noexcept {
    return ruxrealloc(block, bytes);
}

void heapFree(void* block) noexcept {
    ruxfree(block);
}

} // namespace RuxUtils
