// The global allocation operators of a shipped library. None throws: plain `new` yields null when memory
// runs out, which is why everything is compiled with -fcheck-new.
#include "foundation/ruxutils/heap.h"

using RuxUtils::heapAlloc;
using RuxUtils::heapFree;

void* operator new(size_t bytes) {
    return heapAlloc(bytes);
}
void* operator new[](size_t bytes) {
    return heapAlloc(bytes);
}
void* operator new(size_t bytes, const std::nothrow_t&) noexcept {
    return heapAlloc(bytes);
}
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept {
    return heapAlloc(bytes);
}

void operator delete(void* block) noexcept {
    heapFree(block);
}
void operator delete[](void* block) noexcept {
    heapFree(block);
}
void operator delete(void* block, size_t) noexcept {
    heapFree(block);
}
void operator delete[](void* block, size_t) noexcept {
    heapFree(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    heapFree(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    heapFree(block);
}
