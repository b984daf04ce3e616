#pragma once

#include "foundation/ruxutils/element_pool.h"
#include "foundation/ruxutils/grow_table.h"
#include "platform/renderer/light.h"
#include "volume/lighting/fire_light_props.h"
#include "volume/shader_params.h"

#include <array>

/// Lights that lie close together, so that a shading point can pass over all of them at once.
struct FireLightPack {
    float maxMeanColour;
    /// Of the box around the lights' positions. The first is its minimum and the last its maximum.
    std::array<Vector, 8> corners;
    float maxSize;
    /// Both included.
    int32_t first, last;
};

/// The point lights that stand for a fire, as one light of the renderer. It is filled before a render; during
/// one, each render thread changes only its own samplers.
class FireLightsRuxo : public RuxUtils::LightInterface {
public:
    class PointSampler;
    class PointShadowSampler;
    class PointLightSampler;

    /// A light's share of the photons.
    struct LightProb {
        float cumulative;
        float probability;
    };

    FireLightsRuxo();
    ~FireLightsRuxo() override;

    Color computeLighting(RuxUtils::RuxoContext& context, RuxUtils::BRDFSampler& brdf,
                          bool indirectOnly) override;
    int32_t getCausticSampleCount() override { return saturateToInt(sqr<double>(causticSubdivs)); }
    bool emitPhoton(RuxUtils::RuxoContext& context, float energy) override;
    void getEmissionDensity(float& density) override { density = emissionDensity; }
    /// Null also on a thread that `prepareThreads` has not provided for, and when memory is short.
    RuxUtils::LightSampler* newLightSampler(RuxUtils::RuxoContext& context) override;
    void deleteLightSampler(const RuxUtils::RuxoContext& context, RuxUtils::LightSampler* sampler) override;
    void addRenderChannel(int32_t index, int32_t) override { (void)channelIds.append(index); }
    int32_t getRenderChannelsCount() override { return channelIds.count(); }
    int32_t getRenderChannel(int32_t position) override { return channelIds[position]; }

    virtual bool acceptsContext(const RuxUtils::RuxoContext&) const { return true; }
    /// The volume whose fire this is.
    virtual const VolumeShader* getOwner() const { return nullptr; }
    virtual ObjLightDesc* getHostLight() = 0;

    // Both follow a change of `lights`, in this order, and are false when memory is short.

    /// Reorders `lights`.
    [[nodiscard]] bool buildLightPacks();
    [[nodiscard]] bool buildLightProbabilities();

    /// Makes sure that this many render threads have their samplers. A thread without them gets no light.
    [[nodiscard]] bool prepareThreads(int threadCount);

    ZorArray<FireLightProps> lights;
    ZorArray<FireLightPack> packs;
    ZorArray<LightProb> probabilities;
    /// The renderer's number for the light.
    int32_t lightIndex = -1;
    /// Whether a shading point draws `subdivs` squared of the lights, instead of evaluating each.
    bool sampled = true;
    /// Lights that arrive weaker than this are left out.
    float cutoff = 0.01f;
    int32_t subdivs = 16;
    int32_t causticSubdivs = 1500;
    /// Nonzero when the fire's own smoke casts shadows from it.
    int32_t selfShadow = 0;
    LightDecay decay = LightDecay::inverseSquare;
    float photonMultiplier = 1.0f;
    /// For points in the owner's volume, and for all others.
    float selfMultiplier = 1.0f, multiplier = 1.0f;

private:
    static constexpr float emissionDensity = 0.5f;
    static constexpr int channelGrowthStep = 100;

    Color lightPoint(RuxUtils::RuxoContext& context, RuxUtils::BRDFSampler& brdf);
    RuxUtils::RuxoContext* spawnShadowRay(RuxUtils::RuxoContext& context);

    OwnedArray<RuxUtils::ElementPool<PointLightSampler>> samplerPools;
    OwnedArray<PointShadowSampler> shadowSamplers;
    /// The descriptor indices of the render channels that receive the light.
    RuxUtils::GrowTable<int32_t> channelIds{channelGrowthStep};
};
