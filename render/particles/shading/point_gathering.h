#pragma once

#include "render/particles/shading/particle_call.h"

/// Adjacent points in a ray's cone, taken together.
struct PointCluster {
    static constexpr float farAway = 1e22f;

    int32_t count = 0;
    /// The distances along the ray of the nearest and of the farthest.
    double tMin = farAway;
    double tMax = 0.0;
    float transmittance = 1.0f;
    float opacitySum = 0.0f;
    /// These two are weighted by opacity.
    float scalarSum = 0.0f;
    Vector velocitySum{};

    /// Of the points whose light is in the cache.
    int32_t cachedCount = 0;
    Color cachedLightSum{};
    /// Of the others, and which of them lies nearest to the cluster's middle.
    Vector positionSum{};
    int32_t nearest = ParticlePointTree::noObject;
    float nearestDistanceSq = farAway;

    float middle() const { return static_cast<float>((tMin + tMax) * 0.5); }
    /// Of the points without cached light.
    Vector meanPosition() const { return positionSum / static_cast<float>(std::max(count - cachedCount, 1)); }
};

/// Finds the first cluster of points on what remains of a segment. A cluster is as deep as the cone is wide.
class ParticleShaderCommon::PointTC final : public ZORUtils::ZorKDTree::TraverseControl {
public:
    /// With `useCache` the cluster also tells what the light cache knows of its points.
    PointTC(const ParticleCall& call, bool useCache);

    PointCluster gather();

    /// Takes the point into the cluster, and always asks for more.
    bool rejectHit(int point, float t, ZORUtils::ZorKDTree::HitDetail) override;

private:
    void shapeCone();
    float windowEnd() const;
    void moveWindowTo(float t);
    void noteLight(int point);

    const ParticleCall& call;
    const bool useCache;
    const bool gathersVelocity;
    const bool gathersScalar;
    ZORUtils::ZorKDTree::Ray ray;
    PointCluster cluster;
};
