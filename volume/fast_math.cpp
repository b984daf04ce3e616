/*
 * Computes logarithms and exponentials of four floats at once with SSE2. Both functions split off
 * a power of two through the bits of the float format, approximate the small remainder with a
 * polynomial, and join the parts again. Masks replace branches, so the lanes can take different
 * cases.
 */
#include "volume/fast_math.h"

#include <bit>
#include <cfloat>

namespace {

/// Four floats that are worked on together.
struct Lanes {
    __m128 value;

    Lanes(__m128 value) : value(value) {}
    Lanes(float all) : value(_mm_set1_ps(all)) {}
    // The load is unaligned because a `Float4` is only sure to have the alignment of a float.
    explicit Lanes(const Float4& x) : value(_mm_loadu_ps(x.data())) {}

    Float4 toArray() const { return std::bit_cast<Float4>(value); }

    friend Lanes operator+(Lanes a, Lanes b) { return _mm_add_ps(a.value, b.value); }
    friend Lanes operator-(Lanes a, Lanes b) { return _mm_sub_ps(a.value, b.value); }
    friend Lanes operator*(Lanes a, Lanes b) { return _mm_mul_ps(a.value, b.value); }
    /// A mask for `where`.
    friend Lanes operator<(Lanes a, Lanes b) { return _mm_cmplt_ps(a.value, b.value); }
};

/// `x` in the lanes of `mask`, 0 in the others.
Lanes where(Lanes mask, Lanes x) {
    return _mm_and_ps(mask.value, x.value);
}

/// `x` held within `limit` of zero.
Lanes clamp(Lanes x, float limit) {
    // The order of operands matters: `_mm_max_ps` returns its second one when either is NaN, so
    // NaN becomes `-limit`.
    return _mm_min_ps(_mm_max_ps(x.value, _mm_set1_ps(-limit)), _mm_set1_ps(limit));
}

/// The highest power's coefficient comes first.
template <size_t count>
Lanes polynomial(Lanes x, const float (&coefficients)[count]) {
    Lanes sum = coefficients[0];
    for (size_t i = 1; i < count; ++i) sum = sum * x + coefficients[i];
    return sum;
}

constexpr int mantissaBits = 23;
constexpr int exponentBias = 127;

// ln 2 in two pieces, of which the first multiplies an exponent without rounding.
constexpr float ln2Coarse = 0.693359375f;
constexpr float ln2Rest = -0.00021219444f;

} // namespace

Float4 fastLog4(const Float4& x) {
    constexpr float tail[] = {7.0376836292e-2f,  -1.1514610310e-1f, 1.1676998740e-1f,
                              -1.2420140846e-1f, 1.4249322787e-1f,  -1.6668057665e-1f,
                              2.0000714765e-1f,  -2.4999993993e-1f, 3.3333331174e-1f};
    const Lanes input(x);
    // Zero, negative, subnormal and NaN lanes become the smallest normal float, so the bit fields
    // below are valid. The final mask then sets those that are not positive to 0.
    const __m128i bits = _mm_castps_si128(_mm_max_ps(input.value, _mm_set1_ps(FLT_MIN)));
    const __m128i fractionBits = _mm_and_si128(bits, _mm_set1_epi32((1 << mantissaBits) - 1));
    // Setting the exponent bits of 0.5 puts the mantissa in [0.5, 1), which is why the exponent is
    // counted from one less than the bias.
    const Lanes mantissa = _mm_or_ps(_mm_castsi128_ps(fractionBits), _mm_set1_ps(0.5f));
    const Lanes biased = _mm_cvtepi32_ps(_mm_srli_epi32(bits, mantissaBits));

    const Lanes isLow = mantissa < std::numbers::sqrt2_v<float> / 2;
    // A low mantissa is doubled and its exponent lowered, which keeps `z` between about -0.29 and
    // 0.41. For x = 5 the mantissa is 0.625, so `z` is 0.25 and the exponent 2: ln 5 = ln 1.25 + 2
    // ln 2.
    const Lanes exponent = biased - (exponentBias - 1.0f) - where(isLow, 1.0f);
    const Lanes z = mantissa - 1.0f + where(isLow, mantissa);
    const Lanes z2 = z * z;
    const Lanes small = z2 * z * polynomial(z, tail) + exponent * ln2Rest - z2 * 0.5f;
    return where(0.0f < input, z + small + exponent * ln2Coarse).toArray();
}

Float4 fastExp4(const Float4& x) {
    constexpr float tail[] = {1.9875691500e-4f, 1.3981999507e-3f, 8.3334519073e-3f,
                              4.1665795894e-2f, 1.6666665459e-1f, 5.0000001201e-1f};
    constexpr float limit = 88.37626f;
    const Lanes input = clamp(Lanes(x), limit);

    // Holding this at 127 keeps the biased exponent at 254 or below, since 255 would mean
    // infinity. At -127 the biased exponent is 0, so the scale and the result are 0.
    const Lanes doublings = clamp(input * std::numbers::log2e_v<float>, exponentBias);
    const __m128i exponent = _mm_cvtps_epi32(doublings.value);
    const Lanes whole = _mm_cvtepi32_ps(exponent);
    // Rounding to the nearest whole number leaves at most about 0.35 on either side of zero. For x
    // = 1, `whole` is 1 and `z` about 0.307, and e^0.307 doubled gives 2.718.
    const Lanes z = input - whole * ln2Coarse - whole * ln2Rest;
    const Lanes scale =
        _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(exponent, _mm_set1_epi32(exponentBias)), mantissaBits));
    return ((z * z * polynomial(z, tail) + z + 1.0f) * scale).toArray();
}
