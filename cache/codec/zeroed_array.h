#pragma once

#include "foundation/zorutils/log.h"
#include "foundation/zorutils/new_array.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

/// Makes `count` numbers that are all zero, to be freed with `deleteArray`. When zeroed memory is refused
/// it tries plain memory too; false, with `out` null, when that fails as well.
template <typename Number>
[[nodiscard]] bool newZeroedArray(Number*& out, size_t count) {
    // Zeroed blocks come from the plain heap, which `deleteArray` frees only for numbers of common alignment.
    static_assert(!ZORUtils::isOverAligned<Number>, "Zeroed arrays hold numbers of common alignment.");
    errno = 0;
    out = RuxUtils::allocZeroedBuffer<Number>(count);
    if (out) return true;
    if (errno == ENOMEM) {
        logMessage("[ERROR] newZeroedArray failed to allocate ENOMEM %.0f\n", static_cast<double>(count));
    }
    logMessage("Retry newZeroedArray with newArray and memset\n");
    const bool allocated = newArray(out, count);
    if (allocated) std::fill_n(out, count, Number{});
    logMessage("Retry newZeroedArray with newArray and memset result = %d\n", allocated ? 1 : 0);
    return allocated;
}
