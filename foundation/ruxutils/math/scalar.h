#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace RuxUtils {

inline constexpr float pi = std::numbers::pi_v<float>;

/// The distance that stands for "without end" along a ray.
inline constexpr float largeFloat = 1e18f;

/// Just above 1. A distance times this allows for the rounding of another that was computed beside it.
inline constexpr float roundingMargin = 1.000001f;

template <typename T>
constexpr T sqr(T value) {
    return value * value;
}

/// `a` at t = 0 and `b` at t = 1, for numbers, vectors and colours.
template <typename T>
constexpr T mix(const T& a, const T& b, float t) {
    return a * (1.0f - t) + b * t;
}

/// `value` held within [low, high]. NaN gives `low`, so the result is safe to turn into an index.
constexpr float clampOrLow(float value, float low, float high) {
    return value > low ? (value < high ? value : high) : low;
}

/// `value` truncated toward zero and held within the range of int32. NaN gives 0.
constexpr int32_t saturateToInt(double value) {
    using Limits = std::numeric_limits<int32_t>;
    if (value >= Limits::max()) return Limits::max();
    if (value > Limits::min()) return static_cast<int32_t>(value);
    return value < 0 ? Limits::min() : 0;
}

/// `value` truncated toward zero. NaN, and a value outside the range of int32, give the lowest int32.
constexpr int32_t toIntOrLowest(double value) {
    using Limits = std::numeric_limits<int32_t>;
    return value > Limits::min() && value < Limits::max() + 1.0 ? static_cast<int32_t>(value) : Limits::min();
}

} // namespace RuxUtils
