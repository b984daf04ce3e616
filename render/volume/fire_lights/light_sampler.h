/*
 * Joins the renderer's sampler interface to the gathering of lights in PointSampler, keeping only
 * the current choice and the shadow decision between calls. An instance serves one shading point
 * at a time and must go through begin again for the next.
 */
#pragma once

#include "render/volume/fire_lights/point_sampler.h"

/// Lets the renderer draw the fire's lights itself, for one shading point, and trace their shadow rays.
class FireLightsRuxo::PointLightSampler : public RuxUtils::LightSampler, public PointSampler {
public:
    /// False when memory is short.
    [[nodiscard]] bool begin(FireLightsRuxo& lights, const RuxUtils::RuxoContext& context);

    bool isHitByRays() override { return false; }
    RuxUtils::RuxoContext* prepare(RuxUtils::RuxoContext& context, RuxUtils::BRDFSampler*,
                                   int32_t& lightIndex, Flags<RuxUtils::LightSamplingFlag>& flags) override;
    float choose(const RuxUtils::RuxoContext&, RuxUtils::RSRay& shadowRay, float x) override;
    void fill(const RuxUtils::RuxoContext& shadowContext, RuxUtils::LightEvaluation& evaluation) override;
    float getDirectionDensity(const RuxUtils::RuxoContext&, const Vector&) override { return largeFloat; }
    float getPointDensity(const RuxUtils::RuxoContext&, const Vector&) override { return largeFloat; }
    void getEmissionDensity(const RuxUtils::RuxoContext&, const Vector&, float& density) override {
        density = emissionDensity;
    }

private:
    // Null after begin, and when choose finds no light; fill then leaves the evaluation untouched.
    const Entry* chosen = nullptr;
    // Set by prepare and read by choose.
    bool shadowed = false;
};
