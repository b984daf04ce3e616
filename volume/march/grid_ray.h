#pragma once

#include "foundation/zorutils/vocabulary.h"

/// The axes of the faces through which a ray enters and leaves a box.
struct CrossedFaces {
    /// The ray starts, or ends, within the box.
    static constexpr int none = -1;

    int entry = none;
    int exit = none;
};

/// A stretch of a ray in one volume's grid coordinates. Its points are origin + t * direction, where t is
/// the parameter of the world ray that it was made from.
struct GridRay {
    Vector origin{};
    /// Not normalised.
    Vector direction{};
    /// Held within `largeFloat` of zero.
    Vector inverseDirection{};
    /// Bit i is set when `inverseDirection[i]` is negative.
    int32_t signMask = 0;
    float tMin = 0.0f;
    float tMax = 0.0f;

    GridRay() = default;
    GridRay(const Vector& origin, const Vector& direction, float tMin, float tMax);
    /// The world ray carried into grid space.
    GridRay(const Transform& worldToGrid, const Vector& worldOrigin, const Vector& worldDirection, float tMin,
            float tMax);

    constexpr Vector pointAt(float t) const { return origin + direction * t; }

    /// Narrows the interval to `box`. A ray that misses it is left with tMin above tMax.
    CrossedFaces clipTo(const Box& box);
    /// The shortest interval that is shaded.
    static constexpr float shortestShaded = 1e-6f;

    /// Whether the interval holds nothing, allowing for rounding.
    constexpr bool misses() const { return !(tMin <= tMax * roundingMargin); }
    /// Whether the interval is long enough to be worth shading.
    constexpr bool hasLength() const { return !misses() && tMax - tMin > shortestShaded; }

    /// `step`, raised if need be so that adding it changes every t of the interval. 0 when it is not
    /// positive, or nothing finite will do.
    float usableStep(float step) const {
        const float least = std::max(std::abs(tMin), std::abs(tMax)) * std::numeric_limits<float>::epsilon();
        if (step > least && std::isfinite(step)) [[likely]]
            return step;
        return step > 0.0f && step <= least && std::isfinite(least) ? least : 0.0f;
    }
};
