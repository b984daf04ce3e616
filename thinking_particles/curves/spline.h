#pragma once

#include "foundation/ruxutils/flags.h"
#include "foundation/zorutils/array.h"

namespace ZORUtils {

/// A one-dimensional cubic spline whose knot k lies at the parameter k.
class ZorSpline {
public:
    enum class Flag : int32_t {
        periodic = 1,    ///< The parameter wraps, and the last knot leads back to the first.
        monotone = 2,    ///< Tangents are limited so that the spline does not overshoot.
        clamped = 4,     ///< The parameter is held between the first and the last knot.
        stopsAtEnds = 8, ///< `parameterAt` does not extrapolate, but answers just outside the knots.
    };

    /// From this knot to the next the spline is ((a t + b) t + c) t + v. The curve file stores these as
    /// they are.
    struct Knot {
        float a = 0.0f;
        float b = 0.0f;
        float c = 0.0f;
        float v = 0.0f;
    };

    RuxUtils::Flags<Flag> flags;
    ZorArray<Knot> knots;

    int count() const { return knots.count(); }
    /// Set the values and `build` afterwards. False, with nothing changed, when memory runs out.
    [[nodiscard]] bool setCount(int n);
    /// Computes the knots' coefficients from their values and the flags.
    void build();

    /// 0 without knots. Beyond the ends of a spline that neither wraps nor clamps, a straight line.
    float evaluate(float u) const;
    /// The tangent that `build` gives knot `i`.
    float slopeAt(int i) const;
    /// The inverse of `evaluate`, for a spline that only rises or only falls.
    float parameterAt(float value) const;

private:
    float parameterBeyond(int end, float value, float outwards) const;
};

} // namespace ZORUtils
