#pragma once

#include "platform/renderer/brdf.h"
#include "platform/renderer/shading.h"

namespace standin {

/// A medium that absorbs light and gives none.
class Tint final : public RuxUtils::Volumetric {
public:
    explicit Tint(const Color& transmittancePerUnit) : perUnit(transmittancePerUnit) {}
    void shadeVolume(RuxUtils::RuxoContext& context) override;

private:
    Color perUnit;
};

/// A matt layer, under a clear coat when it has an index of refraction. The shares of `diffuse`,
/// `transparency` and `refraction` should add up to at most 1.
struct Look {
    Color diffuse{0.5f};
    Color emission{0.0f};
    /// Passes straight through.
    Color transparency{0.0f};
    /// Above 0, the surface mirrors by Fresnel's law.
    float ior = 0.0f;
    /// Is bent by `ior`. Shadow rays pass it unbent.
    Color refraction{0.0f};
    /// Fills the body; may be null.
    RuxUtils::Volumetric* interior = nullptr;
};

/// Shades any surface hit with a look: those of the scene's own shapes, and those of a plug-in's.
class SurfaceMaterial final : public RuxUtils::Shadeable, private RuxUtils::BSDFInterface {
public:
    explicit SurfaceMaterial(const Look& look = {});

    void shade(RuxUtils::RuxoContext& context, RuxUtils::RuxoShadeData* = nullptr,
               RuxUtils::RuxoShadeInstance* = nullptr) override;
    RuxUtils::PluginInterface* getInterface(RuxUtils::InterfaceID id) override;

private:
    /// Holds nothing of a hit, so all threads share it.
    struct BSDF final : RuxUtils::DiffuseBRDF {
        RuxUtils::Volumetric* getVolumetric() override { return interior; }
        RuxUtils::Volumetric* interior = nullptr;
    };

    PluginBase* getPlugin() override { return this; }
    RuxUtils::BSDFSampler* newBSDF(const RuxUtils::RuxoContext&, int32_t) override { return &bsdf; }
    void deleteBSDF(const RuxUtils::RuxoContext&, RuxUtils::BSDFSampler*) override {}
    int32_t getBSDFFlags() override { return 0; }

    void shadeMatt(RuxUtils::RuxoContext& context);
    void addClearCoat(RuxUtils::RuxoContext& context) const;

    const Look look;
    BSDF bsdf;
};

/// Takes the ray of `passing` into or out of the medium that the surface at the hit of `context` encloses.
void crossSurface(RuxUtils::RuxoContext& context, RuxUtils::RuxoContext& passing);

} // namespace standin
