#pragma once

#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "foundation/zorutils/vocabulary.h"

/// The corners of a face.
struct Triangle {
    Vector corner[3];

    Vector at(const Vector& weights) const {
        return corner[0] * weights.x + corner[1] * weights.y + corner[2] * weights.z;
    }
    /// Points to the front, and has length 1 unless the triangle has no area.
    Vector normal() const { return normalize(cross(corner[1] - corner[0], corner[2] - corner[0])); }
};

/// Bit k is set when edge k, from corner k to the next, runs towards the lower vertex index.
uint32_t edgeOrientation(const int32_t (&vertexIndices)[3]);

/// On a hit within the ray's range, lowers `ray.tmax` to it. Two faces evaluate the edge that they share
/// from the same end, so no ray slips between them.
ZORUtils::ZorKDTree::HitKind intersectTriangleWatertight(const Triangle& triangle,
                                                         ZORUtils::ZorKDTree::Ray& ray, uint32_t orientation);

/// The point of the triangle nearest to `point`, whose foot in its plane has the barycentric `weights`.
/// Weights that do not sum to 1 mark a triangle without area, and give its first corner.
Vector closestPointOnTriangle(const Triangle& triangle, const Vector& point, const Vector& weights);
