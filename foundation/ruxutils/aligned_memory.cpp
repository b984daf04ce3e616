#include "foundation/ruxutils/aligned_memory.h"

#include "foundation/ruxutils/heap.h"

#include <cstdint>

namespace RuxUtils {

void* alignedMalloc(size_t bytes) {
    constexpr size_t slack = 2 * blockAlignment;
    void* block = bytes <= SIZE_MAX - slack ? heapAlloc(bytes + slack) : nullptr;
    if (!block) return nullptr;

    char* earliest = static_cast<char*>(block) + sizeof block;
    void* aligned = earliest + -reinterpret_cast<uintptr_t>(earliest) % blockAlignment;
    static_cast<void**>(aligned)[-1] = block;
    return aligned;
}

void alignedFree(void* memory) {
    if (memory) heapFree(static_cast<void**>(memory)[-1]);
}

} // namespace RuxUtils
