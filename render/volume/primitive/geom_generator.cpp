/*
 * Answers the renderer's questions about a hit from what the search left in the owner's
 * rayDataTables, and hands shading data and bounds straight through from the owner. A ray without
 * a stored entry still gets a complete record, with a fallback normal. Expanding registers the
 * owner itself with the collector under this generator's id, and collapsing removes it again.
 */
#include "render/volume/primitive/geom_generator.h"

#include "render/volume/primitive/volume_shader_ruxo.h"

using namespace RuxUtils;

namespace {

Vector isosurfaceNormal(const VolumeShader& shader, const RayData& data, float time) {
    if (data.hasCutterNormal) {
        // Without motion blur the first cofactor matrix serves for every ray time.
        const float blend = shader.params.motionBlurOn ? time : 0.0f;
        return mix(shader.gizmoCofactors[0], shader.gizmoCofactors[1], blend).transformVector(data.normal);
    }
    const Transform gridToWorld = shader.getInverseTransformAtTime(time);
    const Vector normal = gridToWorld.transformNormal(data.normal);
    // A transform that mirrors has a negative determinant, and its normal is turned round here.
    return gridToWorld.determinant() < 0.0f ? -normal : normal;
}

/// In world space, of any length. `data` is null when nothing is stored for the ray.
Vector normalAt(const VolumeShader& shader, const RayData* data, const RSRay& ray) {
    if (shader.flags.has(ShaderFlag::isosurface))
        return data ? isosurfaceNormal(shader, *data, ray.context->time) : Vector{};

    if (data && data->illuminator.wants(OutputChannel::normal)) {
        const Color& stored = data->illuminator.channelValue[OutputChannel::normal];
        const Vector normal(stored.r, stored.g, stored.b);
        constexpr float shortestNormal = 1e-8f;
        // A stored normal this short has no usable direction, so the ray then gets one that faces
        // it.
        if (length(normal) > shortestNormal) return normal;
    }
    return -ray.direction;
}

} // namespace

void RuxGeomGenerator::fillHitRecord(const RSRay& ray, HitRecord& record) {
    RayDataCacheEntry* entry = owner.rayDataTables.find(*ray.context);
    RayData* data = entry ? &entry->data : nullptr;
    if (data) data->layerTaken = true;

    // The normal may have any length, and is zero for an isosurface without data, so it is
    // normalised only here.
    record = owner.hitRecordAt(ray.pointAt(ray.hitDistance), normalizeOrX(normalAt(owner, data, ray)));
    record.primitive = ray.hitPrimitive;
    record.distance = ray.hitDistance;
    record.time = ray.context->time;
    record.slot = ray.context->slot;
}

Shadeable* RuxGeomGenerator::getShadeable() {
    return &owner;
}

RuxoShadeInstance* RuxGeomGenerator::getShadeInstance() {
    return &owner.shadeInst;
}

RuxoShadeData* RuxGeomGenerator::getShadeData() {
    return owner.instanceShadeData;
}

void RuxGeomGenerator::getBBox(Box& bounds) {
    owner.getBBox(bounds);
}

void RuxGeomGenerator::splitBBox(int32_t axis, float position, Box& below, Box& above) {
    owner.splitBBox(axis, position, below, above);
}

size_t RuxGeomGenerator::expand(PrimitiveCollector& collector, int32_t threadIndex) {
    collector.addPrimitive(threadIndex, owner, *this, id);
    return 0;
}

size_t RuxGeomGenerator::collapse(PrimitiveCollector& collector, int32_t threadIndex) {
    collector.removePrimitive(threadIndex, owner);
    return 0;
}
