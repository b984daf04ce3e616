#pragma once

#include "platform/host/light.h"
#include "volume/lighting/fire_light_props.h"
#include "volume/shader_params.h"

#include <span>

/// The simulator's settings for the light of its fire.
struct FireLightSettings {
    /// Multiplies the size of every sample.
    float sizeScale;
    /// For the rest of the scene, and for the fire's own volume.
    float multiplier, selfMultiplier;
    LightDecay decay;
    /// 0 evaluates every sample in place of drawing some.
    int32_t subdivs;
    int32_t causticSubdivs;
    int32_t selfShadow;
    float cutoff;
};

/// The light of a fire, which `createFireLightsBaseRuxoMax` makes and its volume shader fills. The renderer
/// names it as the host light of its shadow rays.
class FireLightDesc : public ObjLightDesc {
public:
    using ObjLightDesc::ObjLightDesc;

    /// The light keeps its samples, but lights nothing until it is next filled.
    virtual void turnDark() = 0;
    /// Takes the settings and copies of the samples, resized, and rebuilds the light's packs and
    /// probabilities. False when memory runs out.
    [[nodiscard]] virtual bool fill(std::span<const FireLightProps> samples,
                                    const FireLightSettings& settings) = 0;
    /// Whether the last `selfShadow` was not 0: the fire's own smoke then casts shadows from the light.
    virtual bool hasSelfShadows() const = 0;
};
