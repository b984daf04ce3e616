#pragma once

#include "foundation/zorutils/vocabulary.h"

/// Which cells of one axis a sampler reads at a coordinate, and with which weights. Every function
/// takes the number of cells, at least 1, and stays within them for any coordinate.
namespace SamplerAxis {

constexpr bool wraps(uint32_t wrapMask, int axis) {
    return (wrapMask >> axis & 1) != 0;
}

inline int32_t nearest(float x, int32_t n) {
    const auto cell = static_cast<int64_t>(clampOrLow(x + 0.5f, 0.0f, static_cast<float>(n)));
    return static_cast<int32_t>(std::min<int64_t>(cell, n - 1));
}

/// `x` moved by whole periods into [0, n).
inline float wrap(float x, int32_t n) {
    const auto period = static_cast<float>(n);
    if (x >= 0.0f && x < period) return x;
    x = std::fmod(x, period);
    if (x < 0.0f) x += period;
    // A tiny negative coordinate rounds up to a whole period.
    return x < period ? x : 0.0f;
}

struct Linear {
    int32_t lower;
    int32_t upper;
    /// The weight of `upper`.
    float fraction;
};

inline Linear linear(float x, int32_t n, bool periodic) {
    x = periodic ? wrap(x, n) : std::max(0.0f, x);
    if (x < static_cast<float>(n - 1)) {
        const auto lower = static_cast<int32_t>(x);
        return {lower, lower + 1, x - static_cast<float>(lower)};
    }
    if (periodic) return {n - 1, 0, x - static_cast<float>(n - 1)};
    return {n - 1, n - 1, 0.0f};
}

struct Quadratic {
    int32_t cell[3];
    float weight[3];
    /// The cells follow each other, under the spline's own weights.
    bool isInterior;
};

inline Quadratic splineAround(int32_t center, float x) {
    const float f = x - (static_cast<float>(center) - 0.5f);
    return {{center - 1, center, center + 1}, {0.5f * sqr(1.0f - f), -f * f + f + 0.5f, 0.5f * f * f}, true};
}

inline Quadratic periodicQuadratic(float x, int32_t n) {
    x = wrap(x, n);
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): `x` is not negative.
    Quadratic taps = splineAround(static_cast<int32_t>(x + 0.5f), x);
    taps.isInterior = false;
    for (int32_t& cell : taps.cell) {
        if (cell < 0 || cell >= n) cell = (cell + n) % n;
    }
    return taps;
}

inline Quadratic clampedQuadratic(float x, int32_t n) {
    if (n <= 2) return {{0, 0, 0}, {0.0f, 1.0f, 0.0f}, false};
    const int32_t center = nearest(x, n);
    if (center == 0) {
        const float f = std::max(0.0f, x);
        return {{0, 1, 1}, {1.0f - f, f, 0.0f}, false};
    }
    if (center == n - 1) {
        const float f = std::min(x - static_cast<float>(n - 2), 1.0f);
        return {{n - 2, n - 2, n - 1}, {0.0f, 1.0f - f, f}, false};
    }
    return splineAround(center, x);
}

inline Quadratic quadratic(float x, int32_t n, bool periodic) {
    return periodic ? periodicQuadratic(x, n) : clampedQuadratic(x, n);
}

} // namespace SamplerAxis
