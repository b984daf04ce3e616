#include "render/particles/shading/point_gathering.h"

using PointTC = ParticleShaderCommon::PointTC;
using ZORUtils::ZorKDTree;

namespace {

/// The depth of a point in front of the camera.
float depthOf(const Vector& point, const PixelCone& pixel) {
    double depth = 0.0;
    for (int axis = 0; axis < 3; ++axis)
        depth += (double{point[axis]} - pixel.position[axis]) * pixel.axis[2][axis];
    return static_cast<float>(depth);
}

} // namespace

PointTC::PointTC(const ParticleCall& call, bool useCache)
    : call(call), useCache(useCache), gathersVelocity(call.wantsVelocity()),
      gathersScalar(call.wantsScalar()),
      ray(call.segment.ray.origin, call.segment.ray.direction, call.segment.t(), call.segment.tEnd()) {
    shapeCone();
}

void PointTC::shapeCone() {
    constexpr float cylinderWidth = 0.4f;

    const ParticleShaderCommon& core = call.core;
    const PixelCone& pixel = call.illuminator.pixelCone;
    // Stored scenes are tuned to the squared distance.
    const float reach = core.depthMode ? depthOf(ray.origin, pixel) : lengthSqr(ray.origin - pixel.position);
    ray.radius0 = reach * pixel.widthPerDepth + pixel.constantWidth;

    const Flags<RayState> state = call.illuminator.rayState;
    const bool isIndirect = state.hasAny({RayState::globalIllumination, RayState::reducedShading}) &&
                            !state.has(RayState::ignoresGiLimits);
    if (!call.segment.isShading() || isIndirect) {
        ray.radius0 *= core.ptShadStren * cylinderWidth;
        return;
    }
    ray.slope =
        core.ptSize * pixel.widthPerDepth * (core.depthMode ? dot(ray.direction, pixel.axis[2]) : 1.0f);
}

PointCluster PointTC::gather() {
    if (!call.core.points.empty()) call.core.pointTree.traceCone(ray, this);
    return cluster;
}

bool PointTC::rejectHit(int point, float t, ZorKDTree::HitDetail) {
    if (!(t > ray.tmin && t <= ray.tmax)) return true;
    moveWindowTo(t);

    const ParticleShaderCommon& core = call.core;
    const float opacity =
        std::min(1.0f, sqr(core.points[point].size) / sqr(ray.coneRadius(t))) * core.ptAlpha;
    noteLight(point);
    if (gathersVelocity) cluster.velocitySum += core.velocities[point] * opacity;
    if (gathersScalar) cluster.scalarSum += core.scalars[point] * opacity;
    cluster.opacitySum += opacity;
    cluster.transmittance *= 1.0f - opacity;
    ++cluster.count;
    return true;
}

/// It is rounded as the ray stores it, so that a point which the search still admits is never beyond it.
float PointTC::windowEnd() const {
    // Behind the camera the radius is negative, and the cone as wide as in front of it.
    const float radius = std::abs(ray.coneRadius(static_cast<float>(cluster.tMin)));
    return static_cast<float>(cluster.tMin + 2.0 * radius * call.segment.invLength);
}

/// A point well in front of those gathered so far starts the cluster anew. The search closes behind it.
void PointTC::moveWindowTo(float t) {
    cluster.tMin = std::min<double>(cluster.tMin, t);
    cluster.tMax = std::max<double>(cluster.tMax, t);
    if (cluster.tMax > windowEnd()) cluster = {.tMin = t, .tMax = t};
    ray.tmax = std::min(ray.tmax, windowEnd());
}

void PointTC::noteLight(int point) {
    const ParticleShaderCommon& core = call.core;
    const Vector& position = core.points[point].position;
    if (useCache) {
        if (const LightPoint* entry = core.lightCachePoints.lookup(core.pointLightRefs[point].get())) {
            cluster.cachedLightSum += entry->colour;
            ++cluster.cachedCount;
            return;
        }
        const float distanceSq = lengthSqr(position - ray.at(cluster.middle()));
        if (distanceSq < cluster.nearestDistanceSq) {
            cluster.nearest = point;
            cluster.nearestDistanceSq = distanceSq;
        }
    }
    cluster.positionSum += position;
}
