#pragma once

#include "foundation/ruxutils/heap.h"

#include <cstddef>
#include <cstdint>

namespace RuxUtils {

/// The bytes that `count` elements take.
template <typename T>
constexpr size_t bytesOf(size_t count) {
    return count * sizeof(T); // NOLINT(bugprone-sizeof-expression): elements may be pointers.
}

/// Whether `count` elements have a byte size that an object can have.
template <typename T>
constexpr bool slotsFitInMemory(size_t count) {
    static_assert(alignof(T) <= alignof(std::max_align_t), "The heap does not align further.");
    return count <= size_t(PTRDIFF_MAX) / bytesOf<T>(1);
}

/// Raw room for `count` elements, or null. It is freed with `heapFree`.
template <typename T>
T* allocBuffer(size_t count) {
    return slotsFitInMemory<T>(count) ? static_cast<T*>(heapAlloc(bytesOf<T>(count))) : nullptr;
}

/// As `allocBuffer`, with every byte zero.
template <typename T>
T* allocZeroedBuffer(size_t count) {
    return slotsFitInMemory<T>(count) ? static_cast<T*>(heapAllocZeroed(bytesOf<T>(count))) : nullptr;
}

} // namespace RuxUtils
