/*
 * Finds where a ray next enters or leaves an isosurface, keeping its state in the volume's
 * rayDataTables so that a later call can carry on from the previous hit. A new ray claims an entry
 * and settles which side it starts on; a continued ray reuses its entry. The crossing search then
 * runs, followed by the cutter if there is one. Only a hit marks the entry as stored, and the
 * normal left there is what the hit record is later built from.
 */
#include "render/volume/primitive/isosurface_hits.h"

#include "render/volume/primitive/isosurface_cutter.h"
#include "render/volume/primitive/volume_shader_ruxo.h"

#include <optional>

using namespace RuxUtils;

namespace {

/// Whether this is the shadow ray of a volume that takes no shadows from `caster`.
bool isExcludedShadow(const VolumeShaderRuxo& caster, const RuxoContext& context) {
    // The parent's hit is the surface being lit. Its type must be checked before the cast, since
    // it can be any primitive.
    GenericPrimitive* lit = context.parent ? context.parent->hit.primitive : nullptr;
    return context.flags.has(RayFlag::shadow) && lit && lit->getType() == VolumeShaderRuxo::primitiveType &&
           static_cast<VolumeShaderRuxo*>(lit)->isShadowExcluded(&caster);
}

/// The side that a path has been on since it last left the surface. Right at the surface, a sample could
/// not tell.
std::optional<Crossings> sideSinceLastHit(const VolumeShaderRuxo& volume, const RuxoContext& context) {
    for (const RuxoContext* link = &context; link->parent; link = link->parent) {
        if (link->ray.skipPrimitive != &volume) continue;
        // The hit normal points outward, so a direction along it leads away from the body and the
        // next crossing must be an entry. With normal (0, 0, 1) and direction (0, 0, -1) the
        // product is -1, and the ray looks for the way out.
        return dot(link->ray.direction, link->parent->hit.normal) > 0.0f ? Crossings::entering
                                                                         : Crossings::leaving;
    }
    return std::nullopt;
}

Crossings sideOfStart(const VolumeShader& volume, const RSRay& ray, const GridRay& line) {
    const float time = ray.context->time;
    const Vector start = line.pointAt(ray.mint);
    // The box test comes first because samples beyond the grid repeat its border and could report
    // a body there.
    const bool isInside = volume.gridBox.contains(start) && isInBody(volume, start, time) &&
                          (!volume.cutterTree || isKeptByCutter(volume, ray.pointAt(ray.mint), time));
    return isInside ? Crossings::leaving : Crossings::entering;
}

void startSearch(VolumeShaderRuxo& volume, const RSRay& ray, const GridRay& line, RayData& data) {
    // Only the segment part is reset; hasSurfaceHit may be left from an earlier ray, but is not
    // read before the new search sets it.
    static_cast<RaySegment&>(data) = {};
    data.ray = line;
    data.length = length(line.direction);
    // Turns a step in grid cells into a distance along the ray: a step of 0.5 with a grid
    // direction of length 0.25 gives 2.
    data.surfaceStep = volume.params.rendStep / data.length;
    const std::optional<Crossings> known = sideSinceLastHit(volume, *ray.context);
    data.side = known ? *known : sideOfStart(volume, ray, line);
}

bool findStandingHit(const VolumeShader& volume, const RSRay& ray, RayData& data) {
    const float time = ray.context->time;
    bool startsInBody = false;
    const bool found =
        findCrossing(volume, data, ray.mint, std::min(ray.hitDistance, ray.maxt), time, &startsInBody);
    // The cutter runs even when no crossing was found, since a ray that starts in the body can
    // still meet a face cut into it.
    return volume.cutterTree ? processIsosurfaceCutter(volume, data, ray, found, startsInBody) : found;
}

} // namespace

bool findIsosurfaceHit(VolumeShaderRuxo& volume, RSRay& ray) {
    const RuxoContext& context = *ray.context;
    RayDataCacheEntry* entry = volume.rayDataTables.find(context);
    if (!entry) {
        if (isExcludedShadow(volume, context)) return false;
        entry = volume.rayDataTables.claim(context);
        if (!entry) return false;
        const GridRay line(volume.getTransformAtTime(context.time), ray.origin, ray.direction, ray.mint,
                           ray.maxt);
        startSearch(volume, ray, line, entry->data);
    }

    RayData& data = entry->data;
    // A shadow ray takes the other side once it has passed a hit, which another primitive's may precede.
    if (entry->stored && context.flags.has(RayFlag::shadow) && data.hasSurfaceHit && data.tEnd() <= ray.mint)
        data.side = opposite(data.side);
    data.hasSurfaceHit = findStandingHit(volume, ray, data);
    if (!data.hasSurfaceHit) return false;
    // After a miss a newly claimed entry stays unstored, so the next call starts afresh.
    entry->store(context);
    ray.hitDistance = data.tEnd();
    return true;
}
