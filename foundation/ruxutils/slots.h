#pragma once

#include "foundation/ruxutils/heap.h"

#include <cstddef>
#include <cstdint>

namespace RuxUtils {

/// Whether `count` elements have a byte size that an object can have.
template <typename T>
constexpr bool slotsFitInMemory(size_t count) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "The heap does not align further.");
    return count <= size_t(PTRDIFF_MAX) / sizeof(T);
}

/// Raw room for `count` elements, or null. It is freed with `heapFree`.
template <typename T>
T* allocateSlots(size_t count) {
    return slotsFitInMemory<T>(count) ? static_cast<T*>(heapAlloc(count * sizeof(T))) : nullptr;
}

/// As `allocateSlots`, with every byte zero.
template <typename T>
T* allocateZeroedSlots(size_t count) {
    return slotsFitInMemory<T>(count) ? static_cast<T*>(heapAllocZeroed(count * sizeof(T))) : nullptr;
}

} // namespace RuxUtils
