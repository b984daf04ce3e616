#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <array>
#include <emmintrin.h>

using Float4 = std::array<float, 4>;

/// e to the power `x`, within 7e-5 of its value; it may exceed 1 just below x = 0. Always finite, and next to
/// nothing for NaN.
inline float fastExp(float x) {
    constexpr float log2e = 1.442695f;
    // The exponents of a float that is normal.
    constexpr float lowestExponent = -126.0f, highestExponent = 127.0f;
    float power = x * log2e;
    float fraction = power + 1.0f;
    // Most steps absorb less than half, and need no rounding to find their fraction.
    if (!(power < 0.0f && power > -1.0f)) [[unlikely]] {
        power = clampOrLow(power, lowestExponent, highestExponent);
        fraction = power - static_cast<float>(static_cast<int32_t>(power)) + (power < 0.0f ? 1.0f : 0.0f);
    }
    // Scaled by 2^23, the whole part lands in a float's exponent and the rest in its mantissa. A ray waits
    // for this at every step, so the terms are scaled beforehand and the integer stays in a vector register.
    constexpr float unit = 0x1p23f;
    const float pattern = 27.728024f * unit / (4.8425255f - fraction) + power * unit + 121.274055f * unit -
                          1.4901291f * unit * fraction;
    return _mm_cvtss_f32(_mm_castsi128_ps(_mm_cvttps_epi32(_mm_set1_ps(pattern))));
}

/// The natural logarithm of each lane, to about 1e-6. A lane that is not positive gives 0.
Float4 fastLog4(const Float4& x);

/// e to the power of each lane, to about 1e-6. Lanes are held within the range of a float's exponent.
Float4 fastExp4(const Float4& x);
