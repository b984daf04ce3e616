/*
 * Lights shading points with the fire's point lights and lends the renderer samplers to draw those
 * lights itself. computeLighting goes through lightPoint, which takes the thread's shadow sampler,
 * spawns a shadow ray and either draws from the gathered lights or evaluates all of them. Both
 * routes find their records by thread index, so prepareThreads must run before rendering.
 */
#include "render/volume/fire_lights/fire_lights.h"

#include "foundation/zorutils/log.h"
#include "platform/renderer/core.h"
#include "render/volume/fire_lights/light_sampler.h"
#include "render/volume/fire_lights/shadow_sampler.h"

using namespace RuxUtils;

namespace {

/// Null when there is no record for the context's thread.
template <typename Record>
Record* recordOfThread(OwnedArray<Record>& records, const RuxoContext& context) {
    // A negative index turns into a huge number here and fails the bounds check too.
    const auto thread = static_cast<size_t>(getThreadData(context)->threadIndex);
    return thread < records.count() ? &records[thread] : nullptr;
}

} // namespace

FireLightsRuxo::FireLightsRuxo() = default;

// Defined here because the header only declares the sampler classes, and destroying their arrays
// needs the full types.
FireLightsRuxo::~FireLightsRuxo() = default;

bool FireLightsRuxo::prepareThreads(int threadCount) {
    const auto count = static_cast<size_t>(std::max(threadCount, 1));
    // Arrays that are large enough stay: after 8 threads, a request for 4 allocates nothing.
    return (shadowSamplers.count() >= count || shadowSamplers.allocate(count)) &&
           (samplerPools.count() >= count || samplerPools.allocate(count));
}

Color FireLightsRuxo::computeLighting(RuxoContext& context, BRDFSampler& brdf, bool indirectOnly) {
    const bool lit = !indirectOnly && acceptsContext(context);
    const Color light = lit ? lightPoint(context, brdf) : Color{};
    if (lit && context.channels)
        for (const int32_t channel : channelIds) context.channels->setChannel(channel, &light);
    // A shadowsOnly context is reported even when no light was computed.
    if (lit || context.shadowsOnly) brdf.lightFinished(context.shadowsOnly);
    return light;
}

Color FireLightsRuxo::lightPoint(RuxoContext& context, BRDFSampler& brdf) {
    PointShadowSampler* sampler = recordOfThread(shadowSamplers, context);
    const ChildContext shadowRay(sampler ? spawnShadowRay(context) : nullptr);
    if (!shadowRay) return {};
    if (context.flags.has(RayFlag::subsurface)) shadowRay->flags.set(RayFlag::subsurfaceShadow);

    sampler->begin(*this, context, brdf);
    // Evaluating every light needs no memory, so it also stands in when the list finds none.
    if (!sampled || !sampler->gatherLights()) return sampler->evaluateAllLights(context, *shadowRay);
    // The default of 16 gives 256 samples. Squaring as double keeps a large subdivs from
    // overflowing before it is saturated.
    const int32_t count = context.pass == RenderPass::lightCache ? 0 : saturateToInt(sqr<double>(subdivs));
    return context.sequence->sampler->sampleColor(*sampler, context, *shadowRay, count, lightIndex, 1.0f);
}

RuxoContext* FireLightsRuxo::spawnShadowRay(RuxoContext& context) {
    RuxoContext* child =
        context.spawnChild(SpawnKind::specular, Color(1.0f), RayFlag::shadow, context.hit.normal);
    if (child) child->hostLight = getHostLight();
    return child;
}

LightSampler* FireLightsRuxo::newLightSampler(RuxoContext& context) {
    auto* pool = acceptsContext(context) ? recordOfThread(samplerPools, context) : nullptr;
    if (!pool) return nullptr;
    PointLightSampler* sampler = pool->take();
    if (!sampler) logMessage("[WARNING] Not enough memory to sample the Fire Lights!\n");
    if (!sampler || sampler->begin(*this, context)) return sampler;
    // An unused sampler must go back, as the caller gets null and will never return it.
    pool->giveBack(sampler);
    return nullptr;
}

void FireLightsRuxo::deleteLightSampler(const RuxoContext& context, LightSampler* sampler) {
    // The context must have the thread index that the sampler was taken with, so that it returns
    // to its own pool.
    if (sampler) recordOfThread(samplerPools, context)->giveBack(static_cast<PointLightSampler*>(sampler));
}
