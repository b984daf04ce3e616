#pragma once

#include "foundation/ruxutils/aligned_memory.h"
#include "render/volume/fire_lights/point_sampler.h"

/// Finds the direct light of the fire at one point, shadows included. Each render thread has one.
class FireLightsRuxo::PointShadowSampler final : public RuxUtils::AdaptiveColorSampler, public PointSampler {
public:
    void begin(FireLightsRuxo& lights, const RuxUtils::RuxoContext& context,
               RuxUtils::BRDFSampler& reflector);

    /// One of the gathered lights, at a random place on a sphere of half its size.
    Color sample(float x, RuxUtils::RuxoContext& context, RuxUtils::RuxoContext& shadowRay) override;
    void scale(float factor) override { brdf->multiplyLight(factor); }

    /// The sum over all lights above the cutoff, each from its centre. It needs no gathering.
    Color evaluateAllLights(RuxUtils::RuxoContext& context, RuxUtils::RuxoContext& shadowRay) const;

private:
    /// What the BRDF makes of `light`, which comes from `distance` along `direction`, near the entry's light.
    Color reflect(const Entry& entry, Color light, const Vector& direction, float distance,
                  RuxUtils::RuxoContext& context, RuxUtils::RuxoContext& shadowRay) const;

    RuxUtils::BRDFSampler* brdf = nullptr;
    /// Keeps the next thread's sampler off this one's cache lines.
    [[maybe_unused]] std::byte spacing[RuxUtils::blockAlignment];
};
