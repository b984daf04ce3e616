// How VolumeShaderRuxo turns the layer that its march has found into the result of a hit.
#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

namespace {

/// Whether the march has left the layer to be lit now that it is known to be seen.
bool awaitsLighting(const VolumeShader& volume, const RayData& data) {
    const Illuminator& illuminator = data.illuminator;
    const bool refusesCaustics =
        illuminator.rayState.has(RayState::caustics) && !volume.nodeFlags.has(NodeFlag::receivesCaustics);
    return data.isShading() && volume.flags.has(ShaderFlag::diffuse) && !volume.flags.has(ShaderFlag::lightCache) &&
           !refusesCaustics &&
           !illuminator.rayState.hasAny({RayState::globalIllumination, RayState::reducedShading}) &&
           data.stepOpacity.mean() >= volume.params.skipTransp &&
           illuminator.channelValue[OutputChannel::diffuse].sum() > 1e-6f;
}

/// What is seen behind a layer of heat haze, along a direction that its gradient has bent.
Color traceBentRay(const VolumeShader& volume, RuxoContext& context, const Color& weight) {
    const Transform worldToGrid = volume.getTransformAtTime(context.time);
    Vector bent = normalize(worldToGrid.transformVector(context.ray.direction));
    volume.perturbNormal(worldToGrid.transformPoint(context.hit.point), bent, volume.params.rendStep, context.time);
    const Vector direction = normalize(volume.getInverseTransformAtTime(context.time).transformVector(bent));

    const ChildContext child(context.spawnChild(SpawnKind::continuation, weight, RayFlag::environment, direction));
    if (!child) return {};
    child->startRay({context.hit.point, direction}, 0.0f, largeFloat);
    child->ray.skipPrimitive = context.hit.primitive;
    context.sequence->rayServer->trace(*child);
    return child->result.color * weight;
}

void writeLightSelects(IlluminatorRuxo& illuminator, RuxoContext& context) {
    if (illuminator.cacheSelects)
        context.lightSelects.add(illuminator.cachedSelects, illuminator.albedo * context.lightSelectWeight);
    illuminator.flushLightSelects();
}

} // namespace

void VolumeShaderRuxo::shade(RuxoContext& context, RuxoShadeData* shadeData, RuxoShadeInstance* shadeInstance) {
    if (!acceptsShade(context, shadeData, shadeInstance)) {
        context.result = {};
        return;
    }
    if (flags.has(ShaderFlag::isosurface)) return shadeIsosurfaceHit(context);
    RayDataCacheEntry* entry = rayDataTables.find(context);
    if (!entry) return;
    RayData& data = entry->data;
    IlluminatorRuxo& illuminator = data.illuminator;
    illuminator.resume(context);

    Color color = data.isShading() ? data.stepColour : Color{};
    Color opacity = data.stepOpacity;
    if (awaitsLighting(*this, data)) {
        const Color diffuse = illuminator.channelValue[OutputChannel::diffuse];
        scatterSample(false, data.samplePoint, illuminator, data, diffuse, color);
    }
    setContextInstance(context);

    if (flags.has(ShaderFlag::heatHaze) && data.isShading()) {
        color += traceBentRay(*this, context, transparencyOf(opacity));
        opacity = Color(1.0f);
    } else {
        writeLightSelects(illuminator, context);
    }

    const Color transparency = transparencyOf(opacity);
    context.result = {applyColorPower(color, opacity, params.inverseGamma), transparency, opacity, transparency};
}
