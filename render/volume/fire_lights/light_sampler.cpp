/*
 * Answers the renderer's sampling calls for one shading point. begin gathers the candidate lights,
 * prepare supplies the shadow ray, choose picks a light and aims at it, and fill reports that
 * choice, so the calls build on each other in this order.
 */
#include "render/volume/fire_lights/light_sampler.h"

#include "platform/renderer/core.h"

using namespace RuxUtils;

bool FireLightsRuxo::PointLightSampler::begin(FireLightsRuxo& lights, const RuxoContext& context) {
    standAt(lights, context);
    chosen = nullptr;
    return gatherLights();
}

RuxoContext* FireLightsRuxo::PointLightSampler::prepare(RuxoContext& context, BRDFSampler*,
                                                        int32_t& lightIndex,
                                                        Flags<LightSamplingFlag>& flags) {
    if (entries.empty()) return nullptr;
    const bool renderHasShadows = context.sequence->settings.shadows;
    // Has to read forcesShadows before the flag is cleared below.
    shadowed = renderHasShadows || flags.has(LightSamplingFlag::forcesShadows);
    flags.set({LightSamplingFlag::affectsDiffuse, LightSamplingFlag::affectsSpecular});
    if (!renderHasShadows) flags.clear(LightSamplingFlag::forcesShadows);
    lightIndex = owner->lightIndex;
    return owner->spawnShadowRay(context);
}

float FireLightsRuxo::PointLightSampler::choose(const RuxoContext&, RSRay& shadowRay, float x) {
    chosen = chooseEntry(x);
    // Without shadows the result is zero even if a light was found; chosen stays set, so fill
    // still reports it.
    if (!chosen || !shadowed) return 0.0f;
    shadowRay.aim(point, chosen->direction, chosen->distance);
    return 1.0f;
}

void FireLightsRuxo::PointLightSampler::fill(const RuxoContext& shadowContext, LightEvaluation& evaluation) {
    if (!chosen) return;
    const Color light = estimateFrom(*chosen);
    const bool renderHasShadows = shadowContext.sequence->settings.shadows;
    evaluation = {
        .light = renderHasShadows ? light * transparencyOf(shadowContext.occlusion) : light,
        .unshadowedLight = light,
        .probability = chosen->weight / totalWeight,
        .isValid = 1,
        .lightPosition = chosen->light->position,
        .direction = chosen->direction,
        .diffuseWeight = 1.0f,
        .specularWeight = 1.0f,
    };
}
