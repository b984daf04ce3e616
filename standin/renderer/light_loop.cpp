/*
 * Computes the light that arrives at a hit. addDirectLight goes through the world's lamps and
 * plug-in lights and books each result in the colour, the lighting channel and, where wanted, the
 * light selects. A lamp's light is first dimmed by a shadow ray. gatherIndirectLight averages
 * bounce rays, whose own hits may gather again until the bounce limit is reached.
 */
#include "standin/renderer/light_loop.h"

#include "standin/renderer/renderer.h"

using namespace RuxUtils;

namespace standin {

namespace {

Color transmittanceTowards(RuxoContext& context, const Vector& direction, float distance) {
    if (!context.sequence->settings.shadows) return Color(1.0f);
    const ChildContext shadow(
        context.spawnChild(SpawnKind::specular, Color(1.0f), RayFlag::shadow, direction));
    // Without a child context no shadow can be traced, and the lamp counts as unobstructed.
    if (!shadow) return Color(1.0f);
    // Ends the ray at the lamp, so that objects behind a point lamp cast no shadow from it.
    shadow->ray.maxt = distance;
    context.sequence->rayServer->trace(*shadow);
    return transparencyOf(shadow->occlusion);
}

Color reflectLamp(const Lamp& lamp, RuxoContext& context, BRDFSampler& brdf) {
    // For a lamp that is not a point, `place` is the direction towards it, and its light does not
    // fall off with distance.
    Vector direction = lamp.place;
    float distance = largeFloat;
    Color unshadowed = lamp.color;
    if (lamp.kind == Lamp::Kind::point) {
        distance = length(lamp.place - context.hit.point);
        // A lamp exactly at the hit has no direction, and the divisions below would be by zero.
        if (distance == 0.0f) return {};
        direction = (lamp.place - context.hit.point) / distance;
        // At distance 2 a quarter of the lamp's colour arrives.
        unshadowed /= sqr(distance);
    }
    // Drops a lamp behind the surface before a shadow ray is spent on it. Two-sided hits take
    // light from both sides.
    if (!context.twoSided && dot(direction, context.facingNormal) <= 0.0f) return {};

    Color arriving = unshadowed * transmittanceTowards(context, direction, distance);
    const Color reflected =
        brdf.eval(context, direction, arriving, unshadowed, largeFloat, allLightComponents);
    brdf.lightFinished(context.shadowsOnly);
    return reflected;
}

} // namespace

void addDirectLight(Renderer& renderer, RuxoContext& context, BRDFSampler& brdf) {
    const auto add = [&](const Color& light, int32_t select) {
        context.result.color += light;
        addToChannel(context.channels, ChannelId::lighting, light);
        // A negative index leaves the light out of the selects only; colour and channel already
        // have it. The entry is filed under the original number, not the remapped one.
        if (renderer.getRemappedLightSelectIndex(select) >= 0)
            context.lightSelects.add(select, light * context.lightSelectWeight);
    };
    for (const Lamp& lamp : renderer.world.lamps) add(reflectLamp(lamp, context, brdf), lamp.lightSelect);
    for (const PluginLight& plugin : renderer.world.pluginLights)
        add(plugin.light->computeLighting(context, brdf, false), plugin.lightSelect);
}

Color gatherIndirectLight(const IndirectLight& indirect, RuxoContext& context) {
    const SequenceData& sequence = *context.sequence;
    if (!sequence.settings.globalIllumination || context.flags.has(RayFlag::noIndirectLight)) return {};
    // A constant applies at each depth, so it is tested before the bounce limit.
    if (indirect.constant) return *indirect.constant;
    if (context.diffuseDepth >= indirect.bounces) return {};

    // Only the first hit splits. With 64 samples and 3 bounces, a purely diffuse path costs at
    // most 64 * 3 rays instead of 64^3.
    const int samples = context.diffuseDepth == 0 ? std::max(indirect.samples, 1) : 1;
    const float share = 1.0f / static_cast<float>(samples);
    Color sum{};
    for (int i = 0; i < samples; ++i) {
        // Each sample gets its own band of heights: with 4 samples, sample 1 draws from 0.25 to
        // 0.5, which is -0.5 to 0 on the sphere's axis. Equal bands of height cover equal areas of
        // a sphere.
        const float height = (static_cast<float>(i) + sequence.sampler->next(context.sample)) * share;
        Vector direction = pointOnSphere(2.0f * height - 1.0f, sequence.sampler->next(context.sample));
        // Points of a sphere that rests on the surface are seen from there with a cosine's density.
        if (!context.twoSided) direction = normalizeOrX(direction + context.facingNormal);

        const ChildContext bounce(context.spawnChild(SpawnKind::diffuse, Color(share),
                                                     {RayFlag::environment, RayFlag::diffuse, RayFlag::gi},
                                                     direction));
        if (!bounce) break;
        bounce->ray.maxt = sequence.settings.giRayLength.value_or(largeFloat);
        sequence.rayServer->trace(*bounce);
        sum += bounce->result.color;
    }
    // The cosine is already in the density of the directions, so a plain mean is enough:
    // surroundings of radiance 1 give 1.
    return sum * share;
}

} // namespace standin
