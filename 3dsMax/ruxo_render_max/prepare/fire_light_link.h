#pragma once

#include "volume/lighting/fire_light_props.h"
#include "volume/shader_params.h"

#include <span>

// What a volume shader does with the light of its fire.

class FireLightsRuxoMax;

namespace RuxUtils {
class RuxoContext;
}

/// The simulator's settings for that light.
struct FireLightSettings {
    /// Multiplies the size of every sample.
    float sizeScale;
    /// For the rest of the scene, and for the fire's own volume.
    float multiplier, selfMultiplier;
    LightDecay decay;
    /// 0 evaluates every sample.
    int32_t subdivs;
    int32_t causticSubdivs;
    int32_t selfShadow;
    float cutoff;
};

/// Replaces the light's samples and settings; when both multipliers are 0 it only turns the light dark.
/// False when memory runs out.
[[nodiscard]] bool fillFireLight(FireLightsRuxoMax& light, std::span<const FireLightProps> samples,
                                 const FireLightSettings& settings);

bool leadsToLight(const RuxUtils::RuxoContext& shadowRay, const FireLightsRuxoMax& light);
/// Whether the fire's own smoke casts shadows from the light.
bool hasSelfShadows(const FireLightsRuxoMax& light);
