/*
 * Joins the volume to the renderer: it answers ray queries, hands out hit records and keeps the
 * world box and shutter transforms. A ray query first drops rays that may not see the volume, then
 * goes to the isosurface search or the layer search, and a hit is signed with this object. The box
 * and the transforms both derive from the grid's placement at times 0 and 1, so both must be
 * computed again when that placement changes.
 */
#include "render/volume/primitive/volume_shader_ruxo.h"

#include "render/volume/lighting/light_cache_ruxo.h"
#include "render/volume/primitive/isosurface_hits.h"
#include "render/volume/primitive/volume_layers.h"

using namespace RuxUtils;

namespace {

MotionTransforms::Placement placementOf(const Transform& nodeToWorld, const Transform& gridToWorld) {
    return {nodeToWorld, nodeToWorld.inverse(), gridToWorld, gridToWorld.inverse()};
}

} // namespace

VolumeShaderRuxo::VolumeShaderRuxo() {
    generator = &geomGenerator;
}

HitKind VolumeShaderRuxo::intersect(RSRay& ray) {
    if (!flags.has(ShaderFlag::gridSetUp) || isHiddenFrom(*ray.context)) return HitKind::none;

    const bool isSurface = flags.has(ShaderFlag::isosurface);
    const bool hits = isSurface ? findIsosurfaceHit(*this, ray) : findVolumeLayer(*this, ray);
    if (!hits) return HitKind::none;
    // Written only after a hit, so that a miss leaves the ray's record of another primitive's hit
    // as it was.
    ray.hitPrimitive = this;
    ray.hitGenerator = this;
    return isSurface ? HitKind::surface : HitKind::volume;
}

bool VolumeShaderRuxo::isHiddenFrom(const RuxoContext& context) const {
    if (!flags.has(ShaderFlag::isosurface) && EnclosingVolumeProbe::isProbing(context)) return true;
    // Gathers the node flags that would hide the volume from this kind of ray; one that the node
    // shares is enough. A shadow ray, for example, misses a node that has `castsNoShadow`.
    Flags<NodeFlag> hiding = IlluminatorRuxo::flagsThatHideFrom(context);
    hiding.set(NodeFlag::castsNoShadow, context.flags.has(RayFlag::shadow));
    hiding.set(NodeFlag::hiddenFromGi, context.flags.has(RayFlag::gi));
    return nodeFlags.hasAny(hiding);
}

void VolumeShaderRuxo::splitBBox(int32_t axis, float position, Box& below, Box& above) {
    below = above = worldBox;
    // The halves share the plane: an extent of 0 to 10 split at 4 gives 0 to 4 and 4 to 10. The
    // position is not clamped, so it must lie within the box.
    below.pmax[axis] = above.pmin[axis] = position;
}

PluginInterface* VolumeShaderRuxo::getInterface(InterfaceID id) {
    if (id == BSDFInterface::interfaceID && flags.has(ShaderFlag::diffuse)) return &bsdfPool;
    return PluginBase::getInterface(id);
}

IZorGridLightCache* VolumeShaderRuxo::createGridLightCache() {
    return renderCore ? new ZorGridLightCacheRuxo : VolumeShader::createGridLightCache();
}

void VolumeShaderRuxo::release() {
    releaseVolumeShaderInternal();
    shadeInst.transforms = {};
}

void VolumeShaderRuxo::getWorldBoundingBox(bool motionBlur) {
    // In grid space a cell is one unit wide, so the box runs from the origin to the resolution.
    const Box cells{Vector{}, resolution.toVector()};
    worldBox = getInverseTransformAtTime(0.0f).transformBox(cells);
    if (motionBlur) worldBox.grow(getInverseTransformAtTime(1.0f).transformBox(cells));
}

void VolumeShaderRuxo::updateMotionTransforms(const Transform& nodeAtOpen, const Transform& nodeAtClose) {
    shadeInst.transforms = {placementOf(nodeAtOpen, getInverseTransformAtTime(0.0f)),
                            placementOf(nodeAtClose, getInverseTransformAtTime(1.0f))};
}

bool VolumeShaderRuxo::createThreadShadeBlocks(int threadCount) {
    // At least one pool is made, even for a count of zero or less.
    return bsdfPool.threadShadeBlocks.allocate(static_cast<size_t>(std::max(threadCount, 1)));
}

// The record points into this volume and must not outlive it. The normal is stored as given, so
// the caller has to normalise it.
HitRecord VolumeShaderRuxo::hitRecordAt(const Vector& point, const Vector& unitNormal) {
    return {.primitive = this,
            .shadeable = this,
            .shadeInstance = &shadeInst,
            .shadeData = instanceShadeData,
            .ownerData = geomGenerator.ownerData,
            .point = point,
            .geometricNormal = unitNormal,
            .normal = unitNormal};
}
