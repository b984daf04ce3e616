#include "3dsMax/ruxo_render_max/mesh_tree/triangle.h"

using ZORUtils::ZorKDTree;

namespace {

/// On which side of the edge from `from` to `to` the ray passes, and how far.
float edgeFunction(const Vector& from, const Vector& to, const ZorKDTree::Ray& ray) {
    return dot(cross(to - from, from - ray.origin), ray.direction);
}

Vector closestPointOnEdge(const Vector& start, const Vector& end, const Vector& point) {
    const Vector edge = end - start;
    if (lengthSqr(edge) == 0.0f) return start;
    return start + edge * clampOrLow(dot(edge, point - start) / lengthSqr(edge), 0.0f, 1.0f);
}

} // namespace

uint32_t edgeOrientation(const int32_t (&vertexIndices)[3]) {
    const auto& [a, b, c] = vertexIndices;
    return (b < a ? 1u : 0u) | (c < b ? 2u : 0u) | (a < c ? 4u : 0u);
}

ZorKDTree::HitKind intersectTriangleWatertight(const Triangle& triangle, ZorKDTree::Ray& ray,
                                               uint32_t orientation) {
    using HitKind = ZorKDTree::HitKind;
    const auto side = [&](int edge) {
        const Vector& start = triangle.corner[edge];
        const Vector& end = triangle.corner[(edge + 1) % 3];
        return orientation >> edge & 1 ? -edgeFunction(end, start, ray) : edgeFunction(start, end, ray);
    };
    const float ab = side(0), bc = side(1), ca = side(2);
    const float sum = ab + bc + ca;
    if (!(ab * bc >= 0.0f && ca * (ab + bc) >= 0.0f) || sum == 0.0f) return HitKind::none;

    const Vector hit = triangle.at(Vector(bc, ca, ab) / sum);
    const float t = dot(hit - ray.origin, ray.direction) / lengthSqr(ray.direction);
    if (!(ray.tmin <= t && t <= ray.tmax)) return HitKind::none;
    ray.tmax = t;
    return sum > 0.0f ? HitKind::front : HitKind::back;
}

Vector closestPointOnTriangle(const Triangle& triangle, const Vector& point, const Vector& weights) {
    constexpr float sumTolerance = 0.001f;
    if (!(std::abs(weights.x + weights.y + weights.z - 1.0f) < sumTolerance)) return triangle.corner[0];

    const Vector foot = triangle.at(weights);
    Vector nearest = foot;
    float nearestSqr = std::numeric_limits<float>::infinity();
    for (int k = 0; k < 3; ++k) {
        if (weights[k] >= 0.0f) continue;
        const Vector candidate =
            closestPointOnEdge(triangle.corner[(k + 1) % 3], triangle.corner[(k + 2) % 3], foot);
        if (const float distanceSqr = lengthSqr(candidate - point); distanceSqr < nearestSqr) {
            nearest = candidate;
            nearestSqr = distanceSqr;
        }
    }
    return nearest;
}
