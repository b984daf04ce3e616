/*
 * Gives the renderer the volume's object space, motion and reference points. Most conversions use
 * the transforms at shutter open, whatever the ray's time; only worldToObjectPoint blends in those
 * at shutter close. Velocity and reference point instead ask the owner for its transforms at the
 * context's time.
 */
#include "render/volume/primitive/shade_instance.h"

#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

PluginInterface* ShadeInst::getInterface(InterfaceID id) {
    switch (id) {
    // Each cast returns the address of the base that was asked for, which can differ between
    // bases.
    case ObjectShadeInstance::interfaceID: return static_cast<ObjectShadeInstance*>(this);
    case ReferencedSurface::interfaceID: return static_cast<ReferencedSurface*>(this);
    case DefaultRuxoShadeInstance::interfaceID: return static_cast<DefaultRuxoShadeInstance*>(this);
    default: return PluginBase::getInterface(id);
    }
}

Vector ShadeInst::getObjectPoint(const RuxoContext& context) {
    return transforms.open.worldToNode.transformPoint(context.hit.point);
}

Vector ShadeInst::worldToObjectVector(const RuxoContext&, const Vector& vector) {
    return transforms.open.worldToGrid.transformVector(vector);
}

Vector ShadeInst::worldToObjectPoint(const RuxoContext& context, const Vector& point) {
    const Vector atOpen = transforms.open.worldToGrid.transformPoint(point);
    if (context.time == 0.0f) return atOpen;
    // Blends the two converted points: with x at 8 on opening and 4 on closing, time 0.25 gives 7.
    return mix(atOpen, transforms.close.worldToGrid.transformPoint(point), context.time);
}

Vector ShadeInst::objectToWorldVector(const RuxoContext&, const Vector& vector) {
    return transforms.open.gridToWorld.transformVector(vector);
}

Vector ShadeInst::objectToWorldPoint(const RuxoContext&, const Vector& point) {
    return transforms.open.gridToWorld.transformPoint(point);
}

Vector ShadeInst::getVelocity(const RuxoContext& context) {
    if (owner.params.velocityChannel) {
        const RayDataCacheEntry* entry = owner.rayDataTables.find(context);
        // A ray without a stored velocity counts as standing still.
        const bool isKnown = entry && entry->data.flags.has(SegmentFlag::hasVelocity);
        return isKnown ? entry->data.particles.velocity : Vector{};
    }
    const Vector gridPoint = owner.getTransformAtTime(context.time).transformPoint(context.hit.point);
    const Vector flow =
        owner.getInverseTransformAtTime(context.time).transformVector(owner.getVelocity(gridPoint));
    // The flow per second becomes a shift per frame, to which the volume's own turning and moving
    // are added.
    return flow * owner.params.frameSeconds + owner.rotationRate.transformVector(gridPoint) +
           owner.translationDelta;
}

Vector ShadeInst::getReferencePoint(const RuxoContext& context) {
    const float bias = owner.params.bias;
    const HitRecord& hit = context.hit;
    constexpr float negligible = 1e-6f;
    // Written as a negated test so that a bias or normal that is not a number also returns the
    // plain hit point.
    if (!(std::abs(bias) > negligible && length(hit.normal) > negligible)) return hit.point;
    const Vector gridNormal =
        normalizeOrX(owner.getTransformAtTime(context.time).transformVector(hit.normal));
    // The bias is measured in grid cells and a positive one moves against the normal. With cells 2
    // units wide, a bias of 0.5 shifts the point by 1.
    return hit.point - owner.getInverseTransformAtTime(context.time).transformVector(gridNormal * bias);
}
