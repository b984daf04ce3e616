/*
 * Shades hits by a Look. Shadow rays only learn how much light passes; for other rays shadeMatt
 * fills the result, and addClearCoat then dims that result and adds a mirrored and a refracted
 * ray, so the order of the two matters. Refracted rays go through crossSurface, which keeps their
 * list of volumes in step with the bodies they enter and leave. Tint absorbs light along the
 * stretch inside such a body.
 */
#include "standin/renderer/material.h"

#include "platform/renderer/core.h"
#include "standin/renderer/channels.h"

using namespace RuxUtils;

namespace standin {

namespace {

constexpr int deepestBounce = 8;
constexpr float faintestBounce = 0.005f;

Color traceBounce(RuxoContext& context, RayFlag kind, const Vector& direction, const Color& weight) {
    // Besides the depth, the ray's possible share of the picture decides: a currentTransparency of
    // 0.1 and a weight of 0.04 give 0.004, which is too faint to trace.
    if (context.depth >= deepestBounce ||
        (context.currentTransparency * weight).maxComponent() < faintestBounce)
        return {};
    const ChildContext child(
        context.spawnChild(SpawnKind::specular, weight, {RayFlag::environment, kind}, direction));
    if (!child) return {};
    // The list of volumes has to be right before the ray is traced.
    if (kind == RayFlag::refraction) crossSurface(context, *child);
    context.sequence->rayServer->trace(*child);
    return child->result.color * weight;
}

} // namespace

// Absorption is exponential in the distance: 0.5 per unit leaves 0.125 after 3 units. Multiplying
// into the context lets several media act on one ray.
void Tint::shadeVolume(RuxoContext& context) {
    const float length = context.hit.distance - context.ray.mint;
    for (int channel = 0; channel < 3; ++channel)
        context.volumeTransmittance[channel] *= std::pow(perUnit[channel], length);
}

SurfaceMaterial::SurfaceMaterial(const Look& look) : look(look) {
    bsdf.diffuse = look.diffuse;
    bsdf.selfIllumination = look.emission;
    bsdf.transparency = look.transparency;
    bsdf.interior = look.interior;
}

// BSDFInterface is a private base, so outside code such as crossSurface can reach it only through
// this query.
PluginInterface* SurfaceMaterial::getInterface(InterfaceID id) {
    return id == BSDFInterface::interfaceID ? static_cast<BSDFInterface*>(this)
                                            : PluginBase::getInterface(id);
}

void SurfaceMaterial::shade(RuxoContext& context, RuxoShadeData*, RuxoShadeInstance*) {
    if (context.flags.has(RayFlag::shadow)) {
        context.result.transparency = look.transparency + look.refraction;
        return;
    }
    shadeMatt(context);
    if (look.ior > 0.0f) addClearCoat(context);
}

void SurfaceMaterial::shadeMatt(RuxoContext& context) {
    // A black diffuse colour would reflect nothing, so the lights and the irradiance are not
    // computed for it.
    if (look.diffuse.sum() > 0.0f) {
        context.evalLights(bsdf);
        const Color indirect = look.diffuse * context.sequence->gi->getIrradiance(context);
        context.result.color += indirect;
        addToChannel(context.channels, ChannelId::gi, indirect);
        addToChannel(context.channels, ChannelId::diffuse, look.diffuse);
    }
    addToChannel(context.channels, ChannelId::selfIllumination, look.emission);
    bsdf.traceForward(context);
}

void SurfaceMaterial::addClearCoat(RuxoContext& context) const {
    const Vector direction = context.ray.direction;
    const Vector normal = context.facingNormal;
    // The index on the ray's side over that on the far side: for an `ior` of 1.5, about 0.667 on
    // the way in and 1.5 on the way out.
    const float ratio = context.backSide ? look.ior : 1.0f / look.ior;
    const float cosIn = -dot(direction, normal);
    const float cosOutSqr = 1.0f - sqr(ratio) * (1.0f - sqr(cosIn));

    float reflectance = 1.0f;
    Color beneath{};
    // Otherwise the reflection is total, `reflectance` stays 1 and nothing comes from beneath.
    // Leaving an `ior` of 1.5 with a cosIn of 0.6 gives 1 - 2.25 * 0.64 = -0.44.
    if (cosOutSqr > 0.0f) {
        const float cosOut = std::sqrt(cosOutSqr);
        // The mean of Fresnel's two polarisations. Head on, an `ior` of 1.5 gives 0.04.
        reflectance = 0.5f * (sqr((ratio * cosIn - cosOut) / (ratio * cosIn + cosOut)) +
                              sqr((cosIn - ratio * cosOut) / (cosIn + ratio * cosOut)));
        const Vector bent = direction * ratio + normal * (ratio * cosIn - cosOut);
        beneath = traceBounce(context, RayFlag::refraction, bent, look.refraction * (1.0f - reflectance));
    }
    const Vector mirrored = direction + normal * (2.0f * cosIn);
    context.result.color = context.result.color * (1.0f - reflectance) + beneath +
                           traceBounce(context, RayFlag::reflection, mirrored, Color(reflectance));
}

void crossSurface(RuxoContext& context, RuxoContext& passing) {
    auto* bsdfs = queryInterface<BSDFInterface>(context.hit.shadeable);
    BSDFSampler* bsdf = bsdfs ? bsdfs->newBSDF(context, 0) : nullptr;
    if (!bsdf) return;
    Volumetric* medium = bsdf->getVolumetric();
    bsdfs->deleteBSDF(context, bsdf);
    if (!medium) return;

    // The ray goes in when it hits the front of a surface with the medium at its back, or the back
    // of one with the medium at its front.
    if (context.backSide != context.mediumAtBack) return passing.enterVolume(*medium, 1);
    VolumeList& list = passing.volumes;
    const auto end = list.entries.begin() + list.count;
    // Finds the first entry only, so bodies that share a medium are left one at a time. A ray that
    // began inside the body may have no entry to remove.
    const auto left = std::ranges::find(list.entries.begin(), end, medium, &VolumeList::Entry::volume);
    if (left == end) return;
    // Closes the gap and keeps the other volumes in their order.
    std::shift_left(left, end, 1);
    --list.count;
}

} // namespace standin
