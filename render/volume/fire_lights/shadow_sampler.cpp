/*
 * Estimates the fire's direct light at a point, with shadow rays. After begin has set the point
 * and the BRDF, the caller either samples single lights at random, which needs gatherLights first,
 * or sums all lights without gathering. Both ways end in reflect, which traces the shadow ray and
 * hands the BRDF the light with and without shadow.
 */
#include "render/volume/fire_lights/shadow_sampler.h"

#include "platform/renderer/core.h"

using namespace RuxUtils;

void FireLightsRuxo::PointShadowSampler::begin(FireLightsRuxo& lights, const RuxoContext& context,
                                               BRDFSampler& reflector) {
    standAt(lights, context);
    brdf = &reflector;
}

Color FireLightsRuxo::PointShadowSampler::sample(float x, RuxoContext& context, RuxoContext& shadowRay) {
    constexpr int32_t heightDimension = 1, turnDimension = 2;

    const Entry* entry = chooseEntry(x);
    if (!entry) return {};
    Sampler& sampler = *context.sequence->sampler;
    const float turn = sampler.value(shadowRay, turnDimension);
    // A negative secondValue counts as absent, and the height then comes from the shadow ray's own
    // sequence; 0 is a valid height.
    const float height = secondValue >= 0.0f ? secondValue : sampler.value(shadowRay, heightDimension);

    // The vector from the shading point to the light's centre, moved by a random offset of half
    // the light's size.
    const Vector toSample = pointOnSphere(1.0f - 2.0f * height, turn) * (0.5f * entry->light->size) +
                            entry->direction * entry->distance;
    const float distance = length(toSample);
    // The random place can coincide with the shading point, as when a light of size 2 is one unit
    // away. Any unit vector then avoids a division by zero.
    const Vector direction = distance > 0.0f ? toSample / distance : Vector(0.0f, 0.0f, 1.0f);
    // The strength stays that of the light's centre; only the direction and the length of the
    // shadow ray follow the random place.
    return reflect(*entry, estimateFrom(*entry), direction, distance, context, shadowRay);
}

Color FireLightsRuxo::PointShadowSampler::evaluateAllLights(RuxoContext& context,
                                                            RuxoContext& shadowRay) const {
    Color sum{};
    for (const FireLightProps& light : owner->lights) {
        Entry entry;
        if (!measure(light, entry)) continue;
        const Color arriving = light.color * entry.attenuation;
        // No packs are culled on this path, so each light is held against the cutoff by itself,
        // before a shadow ray is spent on it.
        if (arriving.mean() * lightLevel < owner->cutoff) continue;
        sum += reflect(entry, arriving, entry.direction, entry.distance, context, shadowRay);
    }
    return sum;
}

Color FireLightsRuxo::PointShadowSampler::reflect(const Entry& entry, Color light, const Vector& direction,
                                                  float distance, RuxoContext& context,
                                                  RuxoContext& shadowRay) const {
    constexpr int32_t towardPointLight = 2;

    Color shadowed = light;
    // With shadows switched off no ray is traced, and the BRDF receives the same light twice.
    if (context.sequence->settings.shadows) {
        setReflectDerivs(context, shadowRay, entry.direction, towardPointLight, entry.distance);
        // The light's colour before any falloff, unlike `light`, which is already attenuated.
        shadowRay.lightColor = entry.light->color * multiplier;
        shadowRay.volume = context.volume;
        shadowRay.ray.aim(point, direction, distance);
        context.sequence->rayServer->trace(shadowRay);
        shadowed *= transparencyOf(shadowRay.occlusion);
    }
    return brdf->eval(context, direction, shadowed, light, largeFloat, allLightComponents);
}
