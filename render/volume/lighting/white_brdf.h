#pragma once

#include "platform/renderer/brdf.h"
#include "volume/lighting/illuminator.h"

/// Scatters light equally in all directions, and records what the renderer's light loop delivers.
class MyWhiteBRDF : public RuxUtils::BRDFSampler, public RuxUtils::BSDFSampler {
public:
    using RuxoContext = RuxUtils::RuxoContext;

    Color getDiffuseColor(Color& light) override;
    Color getLightMultiplier(Color& light) override { return getDiffuseColor(light); }
    Color eval(const RuxoContext& context, const Vector& direction, Color& light, Color& unshadowedLight,
               float probability, Flags<RuxUtils::LightComponent> components) override;
    void multiplyLight(float factor) override;
    void lightFinished(bool shadowsOnly) override;
    /// How many samples the renderer takes of the scattering.
    static constexpr int32_t sampleCount = 10;

    int32_t getSampleCount() override { return sampleCount; }
    void traceForward(RuxoContext&) override {}
    Color getTransparency(const RuxoContext&) override { return Color(0.5f); }
    RuxoContext* newRayContext(RuxoContext& context, RuxUtils::SpawnKind kind) override;
    float sampleDirection(RuxoContext& context, RuxoContext& child, float u) override;

    BRDFSampler* getBRDF(bool) override { return this; }
    Color getBSDFTransparency(const RuxoContext&) override { return {}; }

    Color color{};
    /// The light that shadows have taken away, before `color`. Kept only with `gathersShadows`.
    Color totalShadowing{};
    /// Receives a sample of each light; may be null.
    LightSampleList* lightSamples = nullptr;
    RuxUtils::Volumetric* volumeIdentity = nullptr;
    bool gathersShadows = false;
    /// The share of a light that is scattered towards the ray, with and without global illumination.
    float scatterWithGI = 0.25f;
    float scatterWithoutGI = 0.25f;

private:
    /// Of the light whose samples are still coming in.
    Color pendingShadowing{};
};

/// What the renderer is lent when one of its own light paths meets the volume.
class MyWhiteBRDF2 : public MyWhiteBRDF {
public:
    void traceForward(RuxoContext& context) override;
    Color getTransparency(const RuxoContext& context) override;
    Color getEmission(const RuxoContext& context) override;
    RuxUtils::Volumetric* getVolumetric() override { return volumeIdentity; }
};
