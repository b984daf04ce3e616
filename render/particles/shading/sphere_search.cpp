#include "render/particles/shading/sphere_search.h"

#include <utility>

using ZORUtils::ZorKDTree;

namespace {

/// a t^2 + 2 b t + c.
struct Quadratic {
    double a, b, c;

    Quadratic operator-(const Quadratic& other) const { return {a - other.a, b - other.b, c - other.c}; }
    Quadratic operator-() const { return {-a, -b, -c}; }
};

class SphereSearch {
public:
    SphereSearch(const ParticleShaderCommon& core, const VolumeShaderParams& params, RaySegment& segment,
                 float time)
        : core(core), segment(segment), time(time), start(segment.t()), inside(segment.particles.current),
          previous(std::exchange(segment.particles.previous, inside)),
          frames(params.motionBlurOn ? (time - 0.5f) * params.shutterLength + params.shutterCentre : 0.0f) {}

    std::optional<SphereHit> findWall() {
        const bool amongNeighbors = core.mode != ParticleMode::spheres && inside != SphereHit::none;
        while (crossNextSurface()) {
            if (!amongNeighbors) return plainWall();
            if (!leaves) continue;
            const std::span<const int> neighbors = core.sphereTree.findLeaf(point()).objects();
            const std::optional<SphereHit> wall =
                core.mode == ParticleMode::bubbles ? outerWall(neighbors) : sharedWall(neighbors);
            if (wall) return wall;
        }
        return {};
    }

private:
    Vector point() const { return segment.ray.pointAt(segment.t()); }
    Vector fromCenter(int32_t sphere) const { return point() - core.positionAtTime(sphere, frames); }

    bool crossNextSurface() {
        ZorKDTree::Ray ray(segment.ray.origin, segment.ray.direction, segment.t(), segment.tEnd());
        auto side = ZorKDTree::HitKind::none;
        crossed = core.sphereTree.traceRay(ray, nullptr, time, &side);
        if (crossed == ZorKDTree::noObject || ray.tmax > segment.tEnd()) return false;
        segment.t() = ray.tmax;
        leaves = side == ZorKDTree::HitKind::back;
        return true;
    }

    /// `next` is the sphere that the ray is in behind the wall.
    SphereHit wall(int32_t from, int32_t met, int32_t next, const Vector& normal) {
        segment.particles.current = next;
        return {from, met, point(), normalize(normal)};
    }

    SphereHit exitWall() { return wall(crossed, SphereHit::none, SphereHit::none, fromCenter(crossed)); }

    SphereHit plainWall() {
        if (crossed == inside || (leaves && inside == SphereHit::none)) return exitWall();
        return wall(inside, crossed, leaves ? SphereHit::none : crossed, fromCenter(crossed));
    }

    /// Where a bubble ends within another one there is no wall.
    std::optional<SphereHit> outerWall(std::span<const int> neighbors) {
        const bool isCovered = std::ranges::any_of(neighbors, [this](int other) {
            return other != crossed && lengthSqr(fromCenter(other)) < core.spheres[other].radiusSq;
        });
        return isCovered ? std::nullopt : std::optional(exitWall());
    }

    /// The first wall with a neighbour on the way here, or else the end of the ray's own sphere.
    std::optional<SphereHit> sharedWall(std::span<const int> neighbors) {
        const Quadratic own = fieldOf(inside);
        int32_t met = SphereHit::none;
        for (const int other : neighbors) {
            if (other == inside) continue;
            const std::optional<float> root = firstRoot(own - fieldOf(other), other == previous);
            if (!root || !(*root > start && *root < segment.t())) continue;
            segment.t() = *root;
            met = other;
        }
        if (met != SphereHit::none) return wall(inside, met, met, pushOf(inside) - pushOf(met));
        return crossed == inside ? std::optional(exitWall()) : std::nullopt;
    }

    /// weight * (distance^2 / radius^2 - 1) along the ray. Two spheres meet where theirs are equal.
    Quadratic fieldOf(int32_t sphere) const {
        const SphereRecord& record = core.spheres[sphere];
        const Vector center = core.positionAtTime(sphere, frames);
        const double scale = double{record.weight} / record.radiusSq;
        Quadratic distanceSq{};
        for (int axis = 0; axis < 3; ++axis) {
            const double offset = double{segment.ray.origin[axis]} - center[axis];
            const double rate = segment.ray.direction[axis];
            distanceSq.a += rate * rate;
            distanceSq.b += rate * offset;
            distanceSq.c += offset * offset;
        }
        return {distanceSq.a * scale, distanceSq.b * scale, distanceSq.c * scale - record.weight};
    }

    /// Roots are rounded as the segment will store them, so that none is met twice. `justCrossed` says that
    /// the ray starts on this very wall.
    std::optional<float> firstRoot(const Quadratic& difference, bool justCrossed) const {
        constexpr float flat = 1e-6f;

        const auto [a, b, c] = difference.a < 0.0 ? -difference : difference;
        if (a <= flat) return b == 0.0 ? std::nullopt : std::optional(static_cast<float>(-c / (2.0 * b)));
        const double discriminant = b * b - a * c;
        if (discriminant < 0.0) return {};
        const auto smaller = static_cast<float>((-b - std::sqrt(discriminant)) / a);
        const auto larger = static_cast<float>((-b + std::sqrt(discriminant)) / a);
        if (justCrossed) return start * a + b <= 0.0 ? std::optional(larger) : std::nullopt;
        return smaller > start ? smaller : larger;
    }

    /// A sphere's part in the normal of a shared wall. Stored scenes have their look from the product with
    /// `radiusSq`, where the gradient would divide.
    Vector pushOf(int32_t sphere) const {
        const SphereRecord& record = core.spheres[sphere];
        return fromCenter(sphere) * record.radiusSq * record.weight;
    }

    const ParticleShaderCommon& core;
    RaySegment& segment;
    const float time;
    const float start;
    /// The sphere in which the search starts, and the one in which the search before it did.
    const int32_t inside;
    const int32_t previous;
    /// From the frame's time to the ray's.
    const float frames;

    /// The sphere on whose surface the segment stands.
    int32_t crossed = SphereHit::none;
    bool leaves = false;
};

} // namespace

std::optional<SphereHit> findSphereHit(const ParticleShaderCommon& core, const VolumeShaderParams& params,
                                       RaySegment& segment, float time) {
    return SphereSearch(core, params, segment, time).findWall();
}
