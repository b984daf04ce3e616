// How IlluminatorRuxo lights a sample: the renderer evaluates its lights against a white BRDF there.
#include "foundation/ruxutils/value_restore_guard.h"
#include "platform/renderer/core.h"
#include "render/volume/lighting/illuminator_ruxo.h"
#include "render/volume/lighting/white_brdf.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

namespace {

/// Makes the context stand at the start of a path of its own, as a camera ray does.
void restartPath(RuxoContext& context) {
    context.flags.clear(
        {RayFlag::reflection, RayFlag::refraction, RayFlag::gi, RayFlag::glossy, RayFlag::matte});
    context.flags.set(RayFlag::cached);
    context.depth = 0;
    context.diffuseDepth = 0;
    context.samplingWeight = 1.0f;
}

} // namespace

void IlluminatorRuxo::LightingContextReleaser::operator()(RuxoContext* lighting) const {
    // The values go back to the pool before the context is released, since the pool is reached
    // through the context. Clearing the pointer first keeps the released context from still
    // referring to them.
    if (RenderChannelValues* values = std::exchange(lighting->channels, nullptr))
        lighting->sequence->channelPool->releaseValues(*lighting, values);
    lighting->release();
}

// Sets up a child context at the sample, has the renderer evaluate its lights there against a
// white BRDF coloured by `filter`, and adds the filtered indirect light. Unless merging happens on
// illumination, the child stays alive after the return, so that addLightingResult can merge it
// with a weight known only later. The result is black when there is no context, shader or child.
Color IlluminatorRuxo::illuminate(const Vector& gridPoint, const Color& filter, LightSampleList* lightSamples,
                                  LightingResult* lightSelects) {
    // Dropping the old child and the cache mark before any early return keeps addLightingResult
    // from adding the previous sample's light again.
    child.reset();
    cacheSelects = false;
    if (!context || !shader || ignoresGiRay()) return {};
    child.reset(context->newChild());
    if (!child) return {};
    placeChild(gridPoint, filter);
    prepareChildResults(lightSelects != nullptr);

    MyWhiteBRDF brdf;
    brdf.color = filter;
    brdf.gathersShadows = wants(OutputChannel::shadow) || wants(OutputChannel::rawShadow);
    brdf.scatterWithGI = shader->params.brdfScatter;
    brdf.scatterWithoutGI = shader->params.brdfScatterNoGI;
    brdf.volumeIdentity = primitive().getVolumetric();
    brdf.lightSamples = lightSamples;

    Color light = gatherDirectLight(brdf);
    light += gatherIndirectLight(filter);
    // The shadowing is summed up while gatherDirectLight evaluates the lights, so both offers have
    // to come after it.
    offer(OutputChannel::rawShadow, brdf.totalShadowing);
    offer(OutputChannel::shadow, filter * brdf.totalShadowing);

    if (lightSelects) {
        lightSelects->restart(child->thread->lightingAllocator);
        lightSelects->add(child->lightSelects, Color(1.0f));
    }
    if (merging == Merging::onIlluminate) {
        // A caller that took the light selects for itself gets no merge here, or the same light
        // would be counted twice.
        if (!lightSelects) mergeChild(Color(1.0f));
        child.reset();
    }
    return light;
}

/// Unless scattering is ray-traced, a volume neither lights itself nor passes on bounced light.
bool IlluminatorRuxo::ignoresGiRay() const {
    if (!context->flags.has(RayFlag::gi) || shader->params.noScatter == Scattering::rayTraced) return false;
    // A GI ray whose parent stood in this volume would bring the volume its own light back; at a
    // diffuse depth of 2 or more the light would be passed on from an earlier bounce.
    return context->diffuseDepth >= 2 || (context->parent && context->parent->volume == shader);
}

void IlluminatorRuxo::placeChild(const Vector& gridPoint, const Color& filter) {
    // Cached light serves rays of different times, so it is worked out for time 0. This has to
    // precede the transform below, which reads the child's time.
    if (shader->flags.has(ShaderFlag::lightCache) && context->sequence->settings.cachesLightAtShutterOpen)
        child->time = 0.0f;
    const Vector point = shader->getInverseTransformAtTime(child->time).transformPoint(gridPoint);

    // A detached child gets media and a sample of its own. Otherwise it keeps those of the ray,
    // and adding `sampleIndex` gives the steps along one ray different samples.
    if (rayState.has(RayState::probeEnclosingVolumes))
        detachChildFromRay(point, filter);
    else
        child->sample.index = context->sample.index + static_cast<uint32_t>(sampleIndex);
    if (rayState.has(RayState::freshPrimary)) restartPath(*child);

    child->flags.set({RayFlag::environment, RayFlag::volumeScattering});
    if (!shader->nodeFlags.has(NodeFlag::receivesGi)) child->flags.set(RayFlag::noIndirectLight);
    if (rayState.has(RayState::caustics)) child->currentTransparency *= shader->params.causticsMultiplier;

    // The probe has used up the child's ray and hit by now, so the real ones must be set after it.
    child->startRay({point, context->ray.direction}, 0.0f, largeFloat);
    child->ray.skipPrimitive = &primitive();
    child->volume = shader;
    HitRecord hit = primitive().hitRecordAt(point, -child->ray.direction);
    if (!hit.shadeData) hit.shadeData = context->hit.shadeData;
    child->setHit(hit, HitKind::volume);
    primitive().setContextInstance(*child);
}

/// Light that is kept for other rays may depend on nothing but its point and `sampleIndex`.
void IlluminatorRuxo::detachChildFromRay(const Vector& point, const Color& filter) {
    constexpr float leastImportance = 0.1f;
    if (!shader->flags.has(ShaderFlag::atmospheric)) child->parent = nullptr;
    probe.enterVolumesAround(point, &primitive(), *child);
    // The ray's own transparency would tie the light to that ray, so the filter stands in for it,
    // with a floor: a largest component of 0.6 gives 0.6, but 0.02 gives 0.1.
    child->currentTransparency = child->lightImportance =
        Color(std::max(filter.maxComponent(), leastImportance));
    child->sample = {.index = static_cast<uint32_t>(sampleIndex)};
}

void IlluminatorRuxo::prepareChildResults(bool hasOwnSelects) {
    // Light bound for the cache must not reach the channels of the ray that happens to fill it.
    const bool fillsCache =
        shader->flags.has(ShaderFlag::lightCache) && rayState.has(RayState::bypassLightCache);
    if (context->channels && !fillsCache && !hasOwnSelects) {
        child->channels = context->sequence->channelPool->newValues(*child);
        if (child->channels) child->channels->selectLayer(1);
    }
    // gatherDirectLight returns whatever colour has collected here, so it has to start from
    // nothing.
    child->result = {};
    child->lightSelects.restart(child->thread->lightingAllocator);
    child->lightSelectWeight = Color(1.0f);
}

Color IlluminatorRuxo::gatherDirectLight(MyWhiteBRDF& brdf) {
    const ValueRestoreGuard restoreTransparency(child->currentTransparency);
    // Holds for the direct light only; the guard puts the old value back before the indirect light
    // is gathered.
    child->currentTransparency *= throughput * pi;

    // Held by reference, so that the guard restores the very count that is set to 0 for the light
    // evaluation.
    int32_t& liquidShadows = child->volumes.entries[0].shadowCount;
    const ValueRestoreGuard restoreShadows(liquidShadows);
    if (shader->flags.has(ShaderFlag::noLiquidShadows) && !rayState.has(RayState::caustics))
        liquidShadows = 0;

    child->evalLights(brdf);
    return child->result.color;
}

Color IlluminatorRuxo::gatherIndirectLight(const Color& filter) {
    const bool receives = shader->nodeFlags.has(NodeFlag::receivesGi);
    // A shader that receives no GI still writes black to both channel values, which replaces those
    // of the previous sample.
    const Color irradiance = receives ? context->sequence->gi->getIrradiance(*child) : Color{};
    channelValue[OutputChannel::rawGlobalIllumination] = irradiance;
    return channelValue[OutputChannel::globalIllumination] =
               filter * shader->params.giMultiplier * irradiance;
}

void IlluminatorRuxo::mergeChild(const Color& weight) {
    if (child->channels && context->channels && context->channels->layout)
        context->channels->accumulate(*child->channels, weight, AccumulateMode::behind);
    ownSelects.add(child->lightSelects, weight);
}

void IlluminatorRuxo::addLightingResult(const Color& weight) {
    // Cached selects still need the albedo, while the child's light was already coloured by the
    // filter. With neither a cache nor a child, as after a merge on illumination, nothing is
    // added.
    if (cacheSelects)
        ownSelects.add(cachedSelects, weight * albedo);
    else if (child)
        mergeChild(weight);
}

void IlluminatorRuxo::scaleResults(float factor) {
    if (context && context->channels) context->channels->scale(Color(factor), AccumulateMode::behind);
    ownSelects.scale(factor);
}
