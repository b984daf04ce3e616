/*
 * Scatters light at a volume point with a weight that does not depend on the angle to the normal,
 * and records how much light shadows took away. For each light, `eval` adds the loss to a pending
 * sum, `multiplyLight` rescales it and `lightFinished` moves it to the total, so they must run in
 * that order. For indirect light, `newRayContext` spawns a diffuse child and `sampleDirection`
 * aims it.
 */
#include "render/volume/lighting/white_brdf.h"

#include "foundation/zorutils/log.h"
#include "platform/renderer/core.h"

using namespace RuxUtils;

Color MyWhiteBRDF::getDiffuseColor(Color& light) {
    return color * std::exchange(light, Color{});
}

Color MyWhiteBRDF::eval(const RuxoContext& context, const Vector& direction, Color& light,
                        Color& unshadowedLight, float probability, Flags<LightComponent> components) {
    if (!context.twoSided && dot(direction, context.facingNormal) < 0.0f) return {};

    // Both arguments are emptied, so the caller is left with nothing to count twice.
    const Color arriving = std::exchange(light, Color{});
    const Color unshadowed = std::exchange(unshadowedLight, Color{});
    const bool givesHighlight = lightSamples && components.has(LightComponent::specular);
    // The vector's length carries the brightness: light of (0.2, 0.3, 0.5) along a unit direction
    // gives length 1. A failed append loses only the highlight.
    if (givesHighlight && !lightSamples->append({arriving, direction * arriving.sum()}))
        logMessage("[WARNING] Not enough memory for a highlight!\n");
    if (!components.has(LightComponent::diffuse)) return {};

    const SequenceData& sequence = *context.sequence;
    float weight = sequence.settings.globalIllumination ? scatterWithGI : scatterWithoutGI;
    // Shares the light with GI rays that can also find it, by the power heuristic; 0.25 is the
    // square of the 0.5 set in `sampleDirection`. A probability of 0.5 keeps half, and 1 keeps
    // 0.8.
    if (sequence.gi->findsLights(context)) weight *= sqr(probability) / (sqr(probability) + 0.25f);
    pendingShadowing += (unshadowed - arriving) * weight;
    return arriving * weight * color;
}

void MyWhiteBRDF::multiplyLight(float factor) {
    if (gathersShadows) pendingShadowing *= factor;
}

void MyWhiteBRDF::lightFinished(bool) {
    // Emptying the pending sum lets the next light start from zero.
    if (gathersShadows) totalShadowing += std::exchange(pendingShadowing, Color{});
}

RuxoContext* MyWhiteBRDF::newRayContext(RuxoContext& context, SpawnKind kind) {
    if (kind != SpawnKind::diffuse) return nullptr;
    return context.spawnChild(kind, color, {RayFlag::environment, RayFlag::diffuse, RayFlag::gi},
                              context.facingNormal);
}

float MyWhiteBRDF::sampleDirection(RuxoContext& context, RuxoContext& child, float u) {
    const SequenceData& sequence = *context.sequence;
    // Maps `u` from 0..1 to -1..1, so 0.75 becomes 0.5 and both halves of the sphere are reached.
    const Vector direction = pointOnSphere(2.0f * u - 1.0f, sequence.sampler->value(child, 1));
    child.samplingWeight = 0.5f;
    setReflectDerivs(context, child, direction, 0, largeFloat);
    if (const RuxoContext* source = child.parent) {
        child.startRay({source->hit.point, direction}, 0.0f,
                       sequence.settings.giRayLength.value_or(largeFloat));
        child.ray.skipPrimitive = source->hit.primitive;
    }
    return 1.0f;
}

void MyWhiteBRDF2::traceForward(RuxoContext& context) {
    const Color half(0.5f);
    context.result = {.color = {}, .transparency = half, .alpha = half, .alphaTransparency = half};
}

Color MyWhiteBRDF2::getTransparency(const RuxoContext& context) {
    return Color(context.scatterWeight > 0.0f ? 0.5f : 1.0f);
}

Color MyWhiteBRDF2::getEmission(const RuxoContext& context) {
    // A scatter weight of 0.4 emits 0.2 of the scatter colour.
    return context.scatterColor * (context.scatterWeight * 0.5f);
}
