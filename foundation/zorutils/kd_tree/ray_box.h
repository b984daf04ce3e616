#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"

#include <emmintrin.h>

namespace ZORUtils::kd {

/// Tests one ray against many boxes, in double precision and erring toward a hit.
class RayBoxTest {
public:
    explicit RayBoxTest(const ZorKDTree::Ray& ray) : ray(ray) {
        for (int axis = 0; axis < 3; ++axis) {
            const double inverse = ray.inverseDirection[axis];
            const double outward = inverse >= 0.0 ? margin : -margin;
            Slab& slab = slabs[axis];
            slab.entersAtMax = !(inverse >= 0.0);
            slab.origin = _mm_setr_pd(ray.origin[axis] + outward, ray.origin[axis] - outward);
            slab.scale = _mm_setr_pd(inverse, -inverse);
        }
    }

    /// Whether the ray, within its present range, meets `box`.
    bool hits(const RuxUtils::Box& box) const {
        // The entry distance and the negated exit distance, so that one maximum narrows both.
        __m128d range = _mm_setr_pd(ray.tmin, -ray.tmax);
        range = _mm_max_pd(slabs[0].cross(box, 0), range);
        range = _mm_max_pd(slabs[1].cross(box, 1), range);
        range = _mm_max_pd(slabs[2].cross(box, 2), range);
        return -range[1] * tolerance >= range[0];
    }

private:
    static constexpr double margin = 1e-6;
    static constexpr double tolerance = 1.0 + 0x1p-20;

    struct Slab {
        __m128d cross(const RuxUtils::Box& box, int axis) const {
            const auto* faces = reinterpret_cast<const RuxUtils::Vector*>(&box);
            const __m128 planes = _mm_unpacklo_ps(_mm_set_ss(faces[entersAtMax][axis]),
                                                  _mm_set_ss(faces[1 - entersAtMax][axis]));
            return (_mm_cvtps_pd(planes) - origin) * scale;
        }

        __m128d origin, scale;
        int entersAtMax;
    };

    const ZorKDTree::Ray& ray;
    Slab slabs[3];
};

} // namespace ZORUtils::kd
