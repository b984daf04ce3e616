#pragma once

#include "foundation/zorutils/array.h"

namespace ZORUtils {

/// `array.reserve(n)`, except that the array keeps its contents when memory runs out. After it,
/// growing the array to `n` cannot fail.
template <class T>
[[nodiscard]] bool reserveOrKeep(ZorArray<T>& array, int n) {
    if (n <= array.capacity()) return true;
    ZorArray<T> larger;
    if (!larger.reserve(n) || !larger.appendAll(array.span())) return false;
    array.swap(larger);
    return true;
}

/// `array.setSize(n)`, except that the array stays as it was when memory runs out.
template <class T>
[[nodiscard]] bool resizeOrKeep(ZorArray<T>& array, int n) {
    return reserveOrKeep(array, n) && array.setSize(n);
}

} // namespace ZORUtils
