#pragma once

#include <cstddef>
#include <new>

namespace RuxUtils {

// The heap of the module that this code is linked into: the renderer's in zorvane_ruxo, the C runtime's
// in thinking_particles_zor. Blocks are aligned to 16 bytes; null means that memory ran out.

[[nodiscard]] void* heapAlloc(size_t bytes) noexcept;
[[nodiscard]] void* heapAllocZeroed(size_t bytes) noexcept;
/// On failure `block` stays valid.
[[nodiscard]] void* heapRealloc(void* block, size_t bytes) noexcept;
/// Accepts null.
void heapFree(void* block) noexcept;

/// Base of the classes that are made with `new`. They live on the module's heap whichever program links
/// them, and `new` yields null when memory runs out.
struct HeapObject {
    static void* operator new(size_t bytes) noexcept { return heapAlloc(bytes); }
    static void* operator new[](size_t bytes) noexcept { return heapAlloc(bytes); }
    static void operator delete(void* block) noexcept { heapFree(block); }
    static void operator delete[](void* block) noexcept { heapFree(block); }

    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    /// The heap aligns to 16 bytes and no further.
    static void* operator new(size_t, std::align_val_t) = delete;
    static void* operator new[](size_t, std::align_val_t) = delete;
};

} // namespace RuxUtils
