#pragma once

#include "foundation/ruxutils/math/box.h"

namespace RuxUtils {

/// An affine map: the images of the three axes, then of the origin. It starts undefined;
/// `Transform{}` is all zeros.
struct Transform {
    Vector axis[3];
    Vector offset;

    static constexpr Transform identity() { return scaling(Vector(1.0f)); }
    static constexpr Transform scaling(const Vector& s) {
        return {{{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}}, {0, 0, 0}};
    }
    static constexpr Transform translation(const Vector& t) { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, t}; }
    /// A right-handed turn by `angle` radians about the unit vector `pole`.
    static Transform rotation(const Vector& pole, float angle);

    constexpr Vector transformVector(const Vector& v) const {
        return axis[0] * v.x + axis[1] * v.y + axis[2] * v.z;
    }
    constexpr Vector transformPoint(const Vector& p) const { return transformVector(p) + offset; }
    /// Maps a normal by the cofactors, so that it stays at right angles to its surface. Not normalised.
    constexpr Vector transformNormal(const Vector& n) const {
        return cross(axis[1], axis[2]) * n.x + cross(axis[2], axis[0]) * n.y + cross(axis[0], axis[1]) * n.z;
    }
    /// The lengths of the three axes, added up.
    float axisLengthSum() const { return length(axis[0]) + length(axis[1]) + length(axis[2]); }
    /// The box around the eight mapped corners.
    Box transformBox(const Box& box) const;

    /// The map that applies this one first and `next` after it.
    constexpr Transform then(const Transform& next) const {
        return {{next.transformVector(axis[0]), next.transformVector(axis[1]), next.transformVector(axis[2])},
                next.transformPoint(offset)};
    }

    constexpr float determinant() const { return dot(axis[0], cross(axis[1], axis[2])); }
    /// The inverse map; all zeros when there is none.
    Transform inverse() const;

    constexpr bool operator==(const Transform&) const = default;
};
static_assert(sizeof(Transform) == 48);

/// Blends each of the twelve numbers by itself.
constexpr Transform mix(const Transform& a, const Transform& b, float t) {
    return {{mix(a.axis[0], b.axis[0], t), mix(a.axis[1], b.axis[1], t), mix(a.axis[2], b.axis[2], t)},
            mix(a.offset, b.offset, t)};
}

inline bool isFinite(const Transform& tm) {
    return isFinite(tm.axis[0]) && isFinite(tm.axis[1]) && isFinite(tm.axis[2]) && isFinite(tm.offset);
}

} // namespace RuxUtils
