#pragma once

#include <xmmintrin.h>

namespace os {

/// Makes the calling thread treat denormal floats as zero, as operands and as results.
inline void flushDenormalsToZero() {
    constexpr unsigned flushToZero = 0x8000;
    constexpr unsigned denormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() | flushToZero | denormalsAreZero);
}

} // namespace os
