#pragma once

#include "foundation/ruxutils/plugin_base.h"
#include "platform/renderer/brdf.h"

namespace RuxUtils {

/// A colour that the renderer's sampler estimates as the mean of many samples.
class AdaptiveColorSampler {
public:
    virtual ~AdaptiveColorSampler() = default;
    /// The sample for `x` in [0, 1). `child` is there for its rays.
    virtual Color sample(float x, RuxoContext& context, RuxoContext& child) = 0;
    /// Called once at the end, with one over the number of samples.
    virtual void scale(float factor) = 0;

    /// Further random numbers of the current sample; negative when the sampler has drawn none.
    float firstValue = -1.0f, secondValue = -1.0f;
};

/// One light as it arrives at a shading point.
struct LightEvaluation {
    Color light{}, unshadowedLight{};
    float probability = 0.0f;
    int32_t isValid = 0;
    Vector lightPosition{};
    Vector lightNormal{};
    float lightArea = 0.0f;
    /// The unit vector from the point to the light.
    Vector direction{};
    float diffuseWeight = 0.0f, specularWeight = 0.0f;
};

enum class LightSamplingFlag : int32_t { affectsDiffuse = 0x1, affectsSpecular = 0x2, forcesShadows = 0x8 };

class LightSampler;

/// Imported from the renderer's core library: one round of `prepare`, `choose`, a shadow ray and `fill`.
Color evalLightSamplerByDefault(LightSampler& sampler, RuxoContext& context, BRDFSampler& brdf, float x);

/// Draws samples of one light for one shading point.
class LightSampler {
public:
    virtual ~LightSampler() = default;
    /// The light that `brdf` reflects of the sample for `x` in [0, 1).
    virtual Color eval(RuxoContext& context, BRDFSampler& brdf, float x) {
        return evalLightSamplerByDefault(*this, context, brdf, x);
    }
    virtual bool isHitByRays() = 0;
    /// A context for the shadow rays, which the caller releases; null when no light can arrive.
    virtual RuxoContext* prepare(RuxoContext& context, BRDFSampler* brdf, int32_t& lightIndex,
                                 Flags<LightSamplingFlag>& flags) = 0;
    /// Picks the sample for `x` in [0, 1). Answers 1 when `shadowRay` has been set and is to be traced, else
    /// 0.
    virtual float choose(const RuxoContext& context, RSRay& shadowRay, float x) = 0;
    /// Describes the chosen sample, given the context of its shadow ray.
    virtual void fill(const RuxoContext& shadowContext, LightEvaluation& evaluation) = 0;
    virtual float getDirectionDensity(const RuxoContext& context, const Vector& direction) = 0;
    virtual float getPointDensity(const RuxoContext& context, const Vector& point) = 0;
    virtual void getEmissionDensity(const RuxoContext& context, const Vector& direction, float& density) = 0;
};

/// A light of the scene. Render threads call it at once.
class LightInterface : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0x77780005;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_LIGHT"; }

    /// The light that `brdf` reflects at the context's hit, shadows included; black with `indirectOnly`.
    /// The light itself calls the BRDF's `lightFinished`.
    virtual Color computeLighting(RuxoContext& context, BRDFSampler& brdf, bool indirectOnly) = 0;
    virtual int32_t getGIPhotonCount() { return 0; }
    virtual int32_t getCausticSampleCount() { return 0; }
    /// Aims `context` along a new photon and sets its power. False when the light sends none.
    virtual bool emitPhoton(RuxoContext& context, float energy) = 0;
    virtual void getPhotonDensities(float& ofPoint, float& ofDirection) {
        ofPoint = ofDirection = largeFloat;
    }
    virtual void getEmissionDensity(float& density) { density = largeFloat; }
    /// A sampler for the context's hit, or null. It is given back on the same thread.
    virtual LightSampler* newLightSampler(RuxoContext& context) = 0;
    virtual void deleteLightSampler(const RuxoContext& context, LightSampler* sampler) = 0;
    virtual bool castsShadows() { return true; }
    /// Asks the light to write its result to the extra channel with that descriptor index.
    virtual void addRenderChannel(int32_t index, int32_t pathFilter) = 0;
    virtual int32_t getRenderChannelsCount() = 0;
    virtual int32_t getRenderChannel(int32_t position) = 0;
    virtual int32_t getLightGroup() { return -1; }
    virtual void setLightGroup(int32_t) {}
};

/// The lights that may shine on an object.
using LightList = RuxoObjectList;

class LightListInterface : public PluginInterface {
public:
    static constexpr InterfaceID interfaceID = 0x7792B1E4;
    InterfaceID getInterfaceID() override { return interfaceID; }
    const char* getInterfaceName() override { return "EXT_LIGHT_LIST"; }

    /// Null for all the lights of the scene.
    virtual const LightList* getLightList() = 0;
};

} // namespace RuxUtils
