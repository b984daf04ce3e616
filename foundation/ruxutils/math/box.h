#pragma once

#include "foundation/ruxutils/math/vector.h"

namespace RuxUtils {

/// An axis-aligned box, its faces included. It starts undefined.
struct Box {
    Vector pmin, pmax;

    /// The box that holds nothing, ready to be grown.
    static constexpr Box empty() { return {Vector(largeFloat), Vector(-largeFloat)}; }
    /// The cube that reaches `reach` from `middle` along each axis.
    static constexpr Box around(const Vector& middle, float reach) {
        return Box{middle, middle}.widened(reach);
    }

    constexpr bool isEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
    constexpr Vector size() const { return pmax - pmin; }
    constexpr Vector center() const { return (pmin + pmax) * 0.5f; }
    /// Bits 0, 1 and 2 of `index` choose the upper face along x, y and z.
    constexpr Vector corner(int index) const {
        return {index & 1 ? pmax.x : pmin.x, index & 2 ? pmax.y : pmin.y, index & 4 ? pmax.z : pmin.z};
    }
    constexpr bool contains(const Vector& p) const {
        return p.x >= pmin.x && p.x <= pmax.x && p.y >= pmin.y && p.y <= pmax.y && p.z >= pmin.z &&
               p.z <= pmax.z;
    }
    /// The first of them on a tie.
    int longestAxis() const {
        const Vector extent = size();
        const int axis = extent.y > extent.x ? 1 : 0;
        return extent.z > extent[axis] ? 2 : axis;
    }
    constexpr Box widened(float margin) const { return {pmin - Vector(margin), pmax + Vector(margin)}; }

    constexpr void grow(const Vector& p) { grow(Box{p, p}); }
    constexpr void grow(const Box& box) {
        pmin = minEach(pmin, box.pmin);
        pmax = maxEach(pmax, box.pmax);
    }
    constexpr bool operator==(const Box&) const = default;
};
static_assert(sizeof(Box) == 24);

inline bool isFinite(const Box& box) {
    return isFinite(box.pmin) && isFinite(box.pmax);
}

} // namespace RuxUtils
