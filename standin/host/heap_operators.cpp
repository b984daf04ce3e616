#include "platform/host/heap_operators.h"

#include "foundation/ruxutils/memory_api.h"

// The host borrows the stand-in renderer's heap, so that one count and one fault cover both.

void* MaxHeapOperators::operator new(size_t bytes) noexcept {
    return ruxmalloc(bytes);
}

void MaxHeapOperators::operator delete(void* block) noexcept {
    ruxfree(block);
}
