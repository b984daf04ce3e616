#pragma once

#include <cstddef>

namespace RuxUtils {

/// Wide enough that blocks of different threads never share a cache line or a prefetched pair.
inline constexpr size_t blockAlignment = 128;

/// Heap memory that starts on a multiple of `blockAlignment`; null when there is none. The 8
/// bytes before it are taken.
void* alignedMalloc(size_t bytes);

/// Frees what `alignedMalloc` gave. Null does nothing.
void alignedFree(void* memory);

} // namespace RuxUtils
