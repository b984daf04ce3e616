#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"

#include <cstring>
#include <emmintrin.h>

namespace ZORUtils::kd {

/// Tests one ray against many boxes, in double precision and erring toward a hit.
class RayBoxTest {
public:
    explicit RayBoxTest(const ZorKDTree::Ray& ray) : ray(ray) {
        for (int axis = 0; axis < 3; ++axis) {
            const double inverse = ray.inverseDirection[axis];
            const double outward = inverse >= 0.0 ? margin : -margin;
            const bool entersAtMax = !(inverse >= 0.0);
            Slab& slab = slabs[axis];
            slab.entryPlane = faceOffset(entersAtMax, axis);
            slab.exitPlane = faceOffset(!entersAtMax, axis);
            slab.origin = _mm_setr_pd(ray.origin[axis] + outward, ray.origin[axis] - outward);
            slab.scale = _mm_setr_pd(inverse, -inverse);
        }
    }

    /// Whether the ray, within its present range, meets `box`.
    bool hits(const RuxUtils::Box& box) const { return hits(box, rangeOf(ray)); }

    /// As `hits`, for a ray whose range is `range`, as `rangeOf` gives it.
    bool hits(const RuxUtils::Box& box, __m128d range) const {
        range = _mm_max_pd(slabs[0].cross(box), range);
        range = _mm_max_pd(slabs[1].cross(box), range);
        range = _mm_max_pd(slabs[2].cross(box), range);
        // The exit distance times the tolerance, with the negation folded into the factor.
        return range[1] * -tolerance >= range[0];
    }

    /// The entry distance and the negated exit distance, so that one maximum narrows both.
    static __m128d rangeOf(const ZorKDTree::Ray& ray) { return _mm_setr_pd(ray.tmin, -ray.tmax); }

private:
    static constexpr double margin = 1e-6;
    static constexpr double tolerance = 1.0 + 0x1p-20;

    /// Where a box keeps the coordinate of its face on `axis`: the upper face when `upper`.
    static size_t faceOffset(bool upper, int axis) {
        return (upper ? offsetof(RuxUtils::Box, pmax) : offsetof(RuxUtils::Box, pmin)) + axis * sizeof(float);
    }

    struct Slab {
        /// The entry distance and the negated exit distance of the ray through the box's slab.
        __m128d cross(const RuxUtils::Box& box) const {
            const __m128 planes = _mm_unpacklo_ps(_mm_set_ss(coordinate(box, entryPlane)),
                                                  _mm_set_ss(coordinate(box, exitPlane)));
            return (_mm_cvtps_pd(planes) - origin) * scale;
        }

        static float coordinate(const RuxUtils::Box& box, size_t offset) {
            float value;
            std::memcpy(&value, reinterpret_cast<const char*>(&box) + offset, sizeof value);
            return value;
        }

        __m128d origin, scale;
        /// Byte offsets in a box of the faces through which the ray enters and leaves the slab.
        size_t entryPlane, exitPlane;
    };

    const ZorKDTree::Ray& ray;
    Slab slabs[3];
};

} // namespace ZORUtils::kd
