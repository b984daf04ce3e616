#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <array>
#include <bit>

using Float4 = std::array<float, 4>;

/// e to the power `x`, within 7e-5 of its value; it may exceed 1 just below x = 0. Always finite, and next to
/// nothing for NaN.
inline float fastExp(float x) {
    float power = x * 1.442695f;
    float fraction = power + 1.0f;
    // Most steps absorb less than half, and need no rounding to find their fraction.
    if (!(power < 0.0f && power > -1.0f)) [[unlikely]] {
        power = clampOrLow(power, -126.0f, 127.0f);
        fraction = power - static_cast<float>(static_cast<int32_t>(power)) + (power < 0.0f ? 1.0f : 0.0f);
    }
    // Scaled by 2^23, the whole part lands in a float's exponent and the rest in its mantissa.
    const float biased = 27.728024f / (4.8425255f - fraction) + power + 121.274055f - 1.4901291f * fraction;
    return std::bit_cast<float>(static_cast<int32_t>(biased * 0x1p23f));
}

/// The natural logarithm of each lane, to about 1e-6. A lane that is not positive gives 0.
Float4 fastLog4(const Float4& x);

/// e to the power of each lane, to about 1e-6. Lanes are held within the range of a float's exponent.
Float4 fastExp4(const Float4& x);
