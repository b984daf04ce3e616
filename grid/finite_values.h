#pragma once

#include "grid/channel_proxy.h"

#include <cmath>
#include <span>

// A value that is not finite takes no part in a grid's range. An infinity reads as the nearer end of the
// finite range, and NaN stays as it is.

/// The range of the finite values among those looked at, and how many were not finite.
struct FiniteValues {
    float min = unsetMin<float>;
    float max = unsetMax<float>;
    /// NaNs and infinities.
    int64_t notFinite = 0;
    int64_t infinite = 0;
    /// The infinities that are positive.
    int64_t positiveInfinite = 0;
    /// What an infinity becomes when no value is finite.
    static constexpr float withoutRange = 0.0f;

    void include(float value) {
        if (std::isfinite(value)) {
            min = std::min(min, value);
            max = std::max(max, value);
        } else {
            ++notFinite;
            if (std::isinf(value)) ++infinite;
            if (std::isinf(value) && value > 0.0f) ++positiveInfinite;
        }
    }
    bool hasRange() const { return min <= max; }
    /// An infinity becomes the nearer end of the range. Other values stay.
    float mend(float value) const {
        if (!std::isinf(value)) return value;
        if (!hasRange()) return withoutRange;
        return value > 0.0f ? max : min;
    }
};

FiniteValues findFiniteValues(std::span<const float> values);

/// Gives a present grid its finite range, and turns each of its infinities into the nearer end of that
/// range, which the log is told once: `gridName` of `file` names the grid. Nobody else may be reading the
/// grid. Cells that the import library holds are walked only when the range that it gives is not finite.
void mendInfinities(GridChannelProxy<float>& grid, const char* file, const char* gridName);
