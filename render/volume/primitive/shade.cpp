// How VolumeShaderRuxo turns the layer that its march has found into the result of a hit.
#include "render/volume/primitive/volume_shader_ruxo.h"
#include "volume/fast_math.h"
#include "volume/march/step_rules.h"

using namespace RuxUtils;

namespace {

/// Whether the march has left the layer to be lit now that it is known to be seen.
bool awaitsLighting(const VolumeShader& volume, const RayData& data) {
    const Illuminator& illuminator = data.illuminator;
    // Each test rules out a layer that was lit earlier, needs no light, or would show too little
    // of it. A mean opacity below skipTransp leaves the layer unlit.
    return data.isShading() && volume.flags.has(ShaderFlag::diffuse) &&
           !volume.flags.has(ShaderFlag::lightCache) && receivesLight(volume, illuminator) &&
           !illuminator.rayState.hasAny({RayState::globalIllumination, RayState::reducedShading}) &&
           data.stepOpacity.mean() >= volume.params.skipTransp &&
           illuminator.channelValue[OutputChannel::diffuse].sum() > faintestColorSum;
}

/// What is seen behind a layer of heat haze, along a direction that its gradient has bent.
Color traceBentRay(const VolumeShader& volume, RuxoContext& context, const Color& weight) {
    // The gradient bends the direction in grid space, so the direction goes there and back, and is
    // normalised each time because the transforms may scale it.
    const Transform worldToGrid = volume.getTransformAtTime(context.time);
    Vector bent = normalize(worldToGrid.transformVector(context.ray.direction));
    volume.perturbNormal(worldToGrid.transformPoint(context.hit.point), bent, volume.params.rendStep,
                         context.time);
    const Vector direction = normalize(volume.getInverseTransformAtTime(context.time).transformVector(bent));

    const ChildContext child(
        context.spawnChild(SpawnKind::continuation, weight, RayFlag::environment, direction));
    // Without a child context the haze adds black.
    if (!child) return {};
    child->startRay({context.hit.point, direction}, 0.0f, largeFloat);
    // The new ray starts at the hit on this volume and must not meet the volume again at once.
    child->ray.skipPrimitive = context.hit.primitive;
    context.sequence->rayServer->trace(*child);
    return child->result.color * weight;
}

void writeLightSelects(IlluminatorRuxo& illuminator, RuxoContext& context) {
    // The cached selects are scaled by the albedo and the context's weight; the flush follows
    // whether or not there are any.
    if (illuminator.cacheSelects)
        context.lightSelects.add(illuminator.cachedSelects, illuminator.albedo * context.lightSelectWeight);
    illuminator.flushLightSelects();
}

/// Raises the layer's own colour, as it is before its opacity weighs it, to `power`.
Color applyGamma(Color color, const Color& opacity, float power) {
    // With hardly any opacity, the division below would blow up noise.
    if (power == 1.0f || opacity.sum() < faintestColorSum) return color;
    Float4 plain{};
    for (int channel = 0; channel < 3; ++channel) {
        // A channel without opacity stays at zero here, and keeps its colour unchanged at the end.
        if (opacity[channel] > 0.0f) plain[channel] = color[channel] / opacity[channel];
    }
    // Raises by way of logarithms, four channels at once. A colour of 0.125 at opacity 0.5 is 0.25
    // unweighted; to the power 0.5 that is 0.5, and weighted again 0.25.
    Float4 exponents = fastLog4(plain);
    for (float& exponent : exponents) exponent *= power;
    const Float4 raised = fastExp4(exponents);
    for (int channel = 0; channel < 3; ++channel) {
        if (plain[channel] > 0.0f) color[channel] = raised[channel] * opacity[channel];
    }
    return color;
}

} // namespace

void VolumeShaderRuxo::shade(RuxoContext& context, RuxoShadeData* shadeData,
                             RuxoShadeInstance* shadeInstance) {
    // A refused hit gets an empty result, so nothing from earlier use of the context remains in
    // it.
    if (!acceptsShade(context, shadeData, shadeInstance)) {
        context.result = {};
        return;
    }
    if (flags.has(ShaderFlag::isosurface)) return shadeIsosurfaceHit(context);
    RayDataCacheEntry* entry = rayDataTables.find(context);
    if (!entry) return;
    RayData& data = entry->data;
    IlluminatorRuxo& illuminator = data.illuminator;
    // The entry outlives a single call, so its illuminator is tied to the current context before
    // anything is lit or written.
    illuminator.resume(context);

    // A layer that is not shading has no colour of its own, but its opacity still counts.
    Color color = data.isShading() ? data.stepColour : Color{};
    Color opacity = data.stepOpacity;
    if (awaitsLighting(*this, data)) {
        const Color diffuse = illuminator.channelValue[OutputChannel::diffuse];
        scatterSample(false, data.samplePoint, illuminator, data, diffuse, color);
    }
    setContextInstance(context);

    if (flags.has(ShaderFlag::heatHaze) && data.isShading()) {
        color += traceBentRay(*this, context, transparencyOf(opacity));
        // The bent ray has already brought in what lies behind, so the layer becomes opaque;
        // otherwise the background would be added a second time, unbent.
        opacity = Color(1.0f);
    } else {
        writeLightSelects(illuminator, context);
    }

    // Taken again from the opacity, which the heat haze may have replaced.
    const Color transparency = transparencyOf(opacity);
    context.result = {applyGamma(color, opacity, params.inverseGamma), transparency, opacity, transparency};
}
