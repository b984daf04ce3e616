// The rays that IlluminatorRuxo sends into the renderer on behalf of the march.
#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "platform/renderer/core.h"
#include "render/volume/lighting/illuminator_ruxo.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

#include <optional>

using namespace RuxUtils;
using ZORUtils::ZorKDTree;

namespace {

/// How far a secondary ray starts from its surface, in world units.
constexpr float surfaceOffset = 0.001f;
/// How far a ray steps past the wall of a glass.
constexpr float wallOffset = 1e-4f;

/// The transmittance of the context's media over the first `distance` of the stretch being shaded.
Color mediaTransmittanceOver(RuxoContext& context, float distance) {
    const ChildContext stretch(context.newChild());
    if (!stretch) return {};
    stretch->volumeTransmittance = Color(1.0f);
    stretch->hit.distance = context.ray.mint + distance;
    stretch->hit.point = context.ray.pointAt(stretch->hit.distance);
    stretch->shadeVolumes();
    return stretch->volumeTransmittance;
}

int countBouncesOff(const VolumeShader* shader, const RuxoContext& context) {
    int bounces = 0;
    for (const RuxoContext* link = &context; link; link = link->parent)
        bounces += link->volume == shader && link->flags.hasAny({RayFlag::reflection, RayFlag::refraction});
    return bounces;
}

/// The distance at which the segment leaves the glass mesh, if the next wall is seen from inside.
std::optional<float> findGlassExit(const EnclosureQuery& query, const RaySegment& segment) {
    const Transform worldToGlass =
        mix(query.worldToGlassOpen, query.worldToGlassClose, std::max(query.time, 0.0f));
    ZorKDTree::Ray ray(worldToGlass.transformPoint(segment.ray.origin),
                       worldToGlass.transformVector(segment.ray.direction), segment.t() + wallOffset);
    auto side = ZorKDTree::HitKind::none;
    const bool hits = query.glassMesh->traceRay(ray, nullptr, 0.0f, &side) != ZorKDTree::noObject;
    return hits && side == ZorKDTree::HitKind::back ? std::optional(ray.tmax) : std::nullopt;
}

/// Snell's law, given the angle of refraction.
Vector refractedDirection(const SecondaryRays& rays, const Vector& facingNormal) {
    const Vector tangent = normalize(rays.direction - rays.normal * rays.facing);
    return tangent * std::sqrt(std::max(rays.sinSqrRefracted, 0.0f)) - facingNormal * rays.cosRefracted;
}

} // namespace

// The renderer dims the whole stretch by its media; light from part of the way has crossed only part of them.
void IlluminatorRuxo::scaleTransmittance(Color& light, const RaySegment& segment) {
    if (!context || context->volumes.count == 0 || !context->flags.has(RayFlag::camera)) return;
    const float stretch = context->hit.distance - context->ray.mint;
    if (!(stretch > 0.0f)) return;

    // Through clear media the light is left as it is; through nearly opaque ones too little is left of
    // the whole to tell how dense they are, and the stretch up to the step is measured instead.
    constexpr float clear = 0.9999f, leastMeasurable = 1e-17f, opaque = 1e-18f;
    std::optional<Color> upToStep;
    for (int channel = 0; channel < 3; ++channel) {
        float& whole = context->volumeTransmittance[channel];
        if (whole > clear) continue;
        if (whole >= leastMeasurable) {
            light[channel] *= std::pow(whole, segment.t() / stretch - 1.0f);
            continue;
        }
        whole = opaque;
        if (!upToStep) upToStep = mediaTransmittanceOver(*context, segment.t());
        light[channel] *= (*upToStep)[channel] / whole;
    }
}

bool IlluminatorRuxo::getEnclosingInfo(const EnclosureQuery& query, RaySegment& segment,
                                       EnclosureInfo& info) {
    if (!context) return true;
    info.maxTransparency = context->currentTransparency.maxComponent();
    info.enclosed = context->flags.has(RayFlag::caustics);
    info.bounceDepth += countBouncesOff(query.shader, *context);

    const bool mayBeInGlass =
        query.cut && query.glassMesh && segment.isShading() && context->volumes.count == 1;
    return !(mayBeInGlass && leaveGlass(query, segment));
}

/// Where the ray is about to leave the glass into the air, shades the segment with what lies beyond.
bool IlluminatorRuxo::leaveGlass(const EnclosureQuery& query, RaySegment& segment) {
    const std::optional<float> exit = findGlassExit(query, segment);
    if (!exit) return false;
    const float beyond = *exit + wallOffset;
    const LinkedLiquid& liquid = query.liquid;
    if (liquid.shader &&
        liquid.shader->isPointInside(liquid.frame, segment.ray.pointAt(beyond) + query.offset, query.time))
        return false;

    const ChildContext outside(context->newChild());
    if (!outside) return false;
    outside->volumes = {};
    outside->startRay({segment.ray.pointAt(beyond), segment.ray.direction}, 0.0f, largeFloat);
    context->sequence->rayServer->trace(*outside);
    segment.stepColour = outside->result.color;
    segment.stepOpacity = Color(1.0f);
    segment.flags.set(SegmentFlag::finished);
    return true;
}

bool IlluminatorRuxo::traceSecondary(const SecondaryRays& rays, RaySegment& segment, SecondaryLight& light) {
    if (!context || !shader || rayState.has(RayState::globalIllumination) || rays.skip) return false;
    const float importance = context->currentTransparency.maxComponent();
    const Vector facingNormal = rays.facing >= 0.0f ? -rays.normal : rays.normal;
    const Vector offset = facingNormal * surfaceOffset;

    if (rays.bounceDepth < rays.maxBounces && rays.minWeight < importance * rays.reflectionWeight) {
        const Color weight = reflectionWeight(rays);
        const Ray reflected{rays.point + offset, rays.reflectedDirection};
        constexpr float faintestReflection = 0.001f;
        light.reflection =
            weight.sum() > faintestReflection ? traceRay(weight, reflected, RayFlag::reflection) : Color{};
        light.useFallback = false;
    }

    const float transmitted = (1.0f - rays.reflectance) * rays.transmission;
    if (rays.transmitting && rays.bounceDepth - 1 < rays.maxBounces && transmitted > 0.0f &&
        rays.minWeight < importance * transmitted) {
        const Ray refracted{rays.point - offset, refractedDirection(rays, facingNormal)};
        light.refraction = traceRay(Color(transmitted), refracted, RayFlag::refraction);
        light.refracted = true;
        segment.stepOpacity = Color(1.0f);
    }
    return true;
}

Color IlluminatorRuxo::reflectionWeight(const SecondaryRays& rays) const {
    if (!rays.useReflectionMap) return Color(rays.reflectionWeight);
    const LinkedLiquid& liquid = rays.liquid;
    const Transform toMap =
        liquid.shader && liquid.frame ? liquid.shader->getTransformAtTime(0.0f) : Transform::identity();
    const AColor tint =
        shader->SampleTexture(TextureMap{rays.reflectionMap}, toMap.transformVector(rays.reflectedDirection),
                              toMap.transformPoint(rays.point));
    return tint.color * rays.reflectionWeight;
}

Color IlluminatorRuxo::traceRay(const Color& weight, const Ray& line, RayFlag kind) {
    if (!shader->flags.has(ShaderFlag::atmospheric))
        context->setHit(primitive().hitRecordAt(line.origin, -context->ray.direction), HitKind::volume);
    const ChildContext bounce(
        context->spawnChild(SpawnKind::specular, weight, {RayFlag::environment, kind}, line.direction));
    if (!bounce) return {};
    primitive().setContextInstance(*context);
    bounce->startRay(line, 0.0f, largeFloat);
    bounce->ray.skipPrimitive = &primitive();
    bounce->volume = shader;
    context->sequence->rayServer->trace(*bounce);
    return weight * bounce->result.color;
}
