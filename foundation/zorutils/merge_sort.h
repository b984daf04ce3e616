#pragma once

#include "foundation/ruxutils/alloc_buffer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace ZORUtils {

/// Moves `count` elements as bytes, with no constructor or destructor. The ranges may overlap.
template <typename T>
void relocate(T* to, const T* from, size_t count) {
    if (count > 0)
        std::memmove(static_cast<void*>(to), static_cast<const void*>(from), RuxUtils::bytesOf<T>(count));
}

namespace SortDetail {

constexpr size_t longestExchangeRun = 6;

// Not stable, and kept so: the order of equally bright fire lights depends on it.
template <typename T, typename Greater>
void exchangeSort(T* run, size_t count, Greater& greater) {
    for (size_t i = 0; i + 1 < count; ++i) {
        for (size_t k = i + 1; k < count; ++k) {
            if (!greater(run[i], run[k])) continue;
            auto* bytes = reinterpret_cast<std::byte*>(run + i);
            std::swap_ranges(bytes, bytes + RuxUtils::bytesOf<T>(1), reinterpret_cast<std::byte*>(run + k));
        }
    }
}

template <typename T, typename Greater>
void mergeThrough(T* scratch, T* first, T* middle, T* end, Greater& greater) {
    T* out = scratch;
    T* left = first;
    for (T* right = middle; left != middle && right != end;)
        relocate(out++, greater(*left, *right) ? right++ : left++, 1);
    // What remains of the second run is in its place already.
    relocate(first + (out - scratch), left, size_t(middle - left));
    relocate(first, scratch, size_t(out - scratch));
}

template <typename T, typename Greater>
void mergeInPlace(T* first, T* middle, T* end, Greater& greater) {
    for (; first != middle && middle != end; ++first) {
        if (!greater(*first, *middle)) continue;
        std::byte held[RuxUtils::bytesOf<T>(1)];
        std::memcpy(held, static_cast<const void*>(middle), sizeof held);
        relocate(first + 1, first, size_t(middle++ - first));
        std::memcpy(static_cast<void*>(first), held, sizeof held);
    }
}

} // namespace SortDetail

/// Sorts so that an element for which `greater(element, other)` holds ends up behind the other.
/// `scratch` is raw room for `count` elements; without it the result is the same but slow to come.
template <typename T, typename Greater>
void mergeSort(T* run, size_t count, T* scratch, Greater& greater) {
    if (count <= SortDetail::longestExchangeRun) return SortDetail::exchangeSort(run, count, greater);
    const size_t half = count / 2;
    mergeSort(run, half, scratch, greater);
    mergeSort(run + half, count - half, scratch, greater);
    if (scratch)
        SortDetail::mergeThrough(scratch, run, run + half, run + count, greater);
    else
        SortDetail::mergeInPlace(run, run + half, run + count, greater);
}

} // namespace ZORUtils
