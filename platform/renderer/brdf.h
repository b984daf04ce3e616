#pragma once

#include "foundation/ruxutils/plugin_base.h"
#include "platform/renderer/context.h"

namespace RuxUtils {

class BSDFSampler;

// Imported from the renderer's core library: the bodies that a BRDF gets unless it has its own.
void traceForwardByDefault(BRDFSampler& brdf, RuxoContext& context);
Color getTransparencyByDefault(BRDFSampler& brdf, const RuxoContext& context);

/// The parts of the reflected light that `BRDFSampler::eval` is asked for.
enum class LightComponent : int32_t { diffuse = 0x1, specular = 0x2 };
inline constexpr Flags<LightComponent> allLightComponents{LightComponent::diffuse, LightComponent::specular};

/// How a point turns arriving light into the colour seen along the context's ray. The colour of a light is
/// its irradiance over pi. Light that is not used up stays in the arguments, for a layer underneath.
class BRDFSampler {
public:
    virtual ~BRDFSampler() = default;
    virtual Color getDiffuseColor(Color& light) = 0;
    virtual Color getSurfaceColor(const RuxoContext& context) { return context.scatterColor; }
    virtual Color getLightMultiplier(Color& light) = 0;
    /// The reflection of one light that lies along the unit vector `direction`, and whose sampler drew that
    /// direction with the density `probability`.
    virtual Color eval(const RuxoContext& context, const Vector& direction, Color& light,
                       Color& unshadowedLight, float probability, Flags<LightComponent> components) = 0;
    /// Scales what has been gathered of the current light, once its number of samples is known.
    virtual void multiplyLight(float /*factor*/) {}
    virtual void lightFinished(bool /*shadowsOnly*/) {}
    virtual int32_t getSampleCount() { return 1; }
    /// Sets the context's transparency and alpha, and adds what is not direct light to its colour.
    virtual void traceForward(RuxoContext& context) { traceForwardByDefault(*this, context); }
    virtual bool isSpecular() { return false; }
    virtual Color getTransparency(const RuxoContext&) { return {}; }
    virtual Color filterLight(const RuxoContext&, const Color& light) { return light; }
    virtual Color getOpacity(const RuxoContext& context) {
        const Color opacity = getTransparency(context).complement();
        return {std::max(opacity.r, 0.0f), std::max(opacity.g, 0.0f), std::max(opacity.b, 0.0f)};
    }
    /// A child context for the rays of that kind, which the caller releases; null when there are none.
    virtual RuxoContext* newRayContext(RuxoContext&, SpawnKind) { return nullptr; }
    /// Aims `child` along a direction drawn with `u` in [0, 1), and answers the sample's weight.
    virtual float sampleDirection(RuxoContext&, RuxoContext& /*child*/, float /*u*/) { return 0.0f; }
    virtual int32_t getLayerCount() { return 0; }
    virtual BRDFSampler* getLayer(int32_t) { return nullptr; }
    virtual bool hasSubsurface() { return false; }
    virtual Color getEmission(const RuxoContext&) { return {}; }
    /// False when the render's own depth limits hold.
    virtual bool getDepthLimits(int32_t& reflections, int32_t& refractions) {
        reflections = refractions = 0;
        return false;
    }
    virtual bool isMatte() { return false; }
};

/// Both sides of a surface.
class BSDFSampler {
public:
    virtual ~BSDFSampler() = default;
    virtual BRDFSampler* getBRDF(bool backSide) = 0;
    virtual void traceBSDFForward(RuxoContext& context) { getBRDF(context.backSide)->traceForward(context); }
    virtual Color getBSDFTransparency(const RuxoContext& context) {
        return getTransparencyByDefault(*getBRDF(context.backSide), context);
    }
    /// The medium that the surface encloses, or null.
    virtual Volumetric* getVolumetric() { return nullptr; }
};

/// Lends out the BSDFs of a `Shadeable`.
class BSDFInterface : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0x77770020;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_BSDF"; }

    /// The BSDF at the context's hit, or null. It is given back on the same thread.
    virtual BSDFSampler* newBSDF(const RuxoContext& context, int32_t flags) = 0;
    /// Accepts null.
    virtual void deleteBSDF(const RuxoContext& context, BSDFSampler* bsdf) = 0;
    virtual int32_t getBSDFFlags() = 0;
};

/// A matt surface.
class DiffuseBRDF : public BRDFSampler, public BSDFSampler {
public:
    Color diffuse{1.0f};
    Color selfIllumination{0.0f};
    Color transparency{0.0f};
    /// Nonzero when the renderer also finds lights by sampling the BRDF, so that the two ways share them.
    int32_t weighsSamples = 0;

    Color getDiffuseColor(Color& light) override {
        const Color reflected = diffuse * light;
        light *= transparency;
        return reflected;
    }
    Color getLightMultiplier(Color& light) override { return getDiffuseColor(light); }
    Color eval(const RuxoContext& context, const Vector& direction, Color& light, Color& unshadowedLight,
               float probability, Flags<LightComponent> components) override {
        Color reflected{};
        if (components.has(LightComponent::diffuse)) {
            float weight = std::max(0.0f, dot(direction, context.facingNormal));
            if (weighsSamples && weight > 0.0f)
                weight *= sqr(probability) / (sqr(2.0f * weight) + sqr(probability));
            reflected = diffuse * light * weight;
        }
        light *= transparency;
        unshadowedLight *= transparency;
        return reflected;
    }
    Color getTransparency(const RuxoContext&) override { return transparency; }
    Color getEmission(const RuxoContext&) override { return selfIllumination; }
    BRDFSampler* getBRDF(bool) override { return this; }
};

} // namespace RuxUtils
