/*
 * Works out which media surround a point by following a ray in one fixed direction and counting,
 * for each medium, how often the ray leaves it minus how often it enters. Media with a positive
 * balance enclose the point. The renderer's global media join them, and all are then entered into
 * the context.
 */
#include "render/volume/lighting/enclosing_volumes.h"

#include "foundation/ruxutils/value_restore_guard.h"
#include "platform/renderer/brdf.h"
#include "platform/renderer/core.h"
#include "platform/renderer/shading.h"

using namespace RuxUtils;

void EnclosingVolumeProbe::enterVolumesAround(const Vector& point, const GenericPrimitive* skipped,
                                              RuxoContext& context) {
    volumes.truncate(0);
    context.volumes = {};
    context.startRay({point, Vector(1.0f)}, 0.0f, largeFloat);
    context.ray.skipPrimitive = skipped;
    countCrossings(context);

    // From inside a glass the way out leaves it once, which gives 1 and keeps it. A ball farther
    // along is entered and left, which gives 0 and drops it. Going backwards keeps removals from
    // skipping entries.
    for (int i = volumes.count(); i-- > 0;) {
        if (volumes[i].count < 1) volumes.remove(i);
    }
    // Added after the filter, so that no count from the crossings can cancel a global medium.
    addGlobalMedia(*context.renderer);
    for (int i = volumes.count(); i-- > 0;) context.enterVolume(*volumes[i].volume, 1);
}

void EnclosingVolumeProbe::countCrossings(RuxoContext& context) {
    // Bounds the walk where surfaces keep turning up; the counts so far are then used.
    constexpr int mostCrossings = 100;
    const ValueRestoreGuard restoreFlags(context.flags);
    const ValueRestoreGuard restoreMarker(context.marker);
    context.flags.set(RayFlag::noFootprint);
    // Lets isProbing recognise this context and its descendants until the guard restores the old
    // marker.
    context.marker = marker;

    for (int crossing = 0; crossing < mostCrossings; ++crossing) {
        HitRecord hit;
        const HitKind kind = context.sequence->rayServer->nextHit(context, hit);
        if (kind == HitKind::none) return;
        context.setHit(hit, kind);
        countCrossing(context);
        context.ray.skipPrimitive = hit.primitive;
        // The origin stays in place and only the near limit advances, so hit distances are all
        // measured from the probed point.
        context.ray.mint = hit.distance * roundingMargin;
    }
}

void EnclosingVolumeProbe::countCrossing(RuxoContext& context) {
    auto* bsdfs = queryInterface<BSDFInterface>(context.hit.shadeable);
    const ChildContext atSurface(bsdfs ? context.newChild() : nullptr);
    if (!atSurface) return;
    atSurface->marker = marker;

    BSDFSampler* bsdf = bsdfs->newBSDF(*atSurface, 0);
    if (!bsdf) return;
    const bool leaves = atSurface->backSide == atSurface->mediumAtBack;
    add(bsdf->getVolumetric(), leaves ? 1 : -1);
    // The BSDF has to be handed back while the child context it was made for still exists.
    bsdfs->deleteBSDF(*atSurface, bsdf);
}

void EnclosingVolumeProbe::addGlobalMedia(RuxoRenderer& renderer) {
    const RuxoObjectList* media = RuxoObjectList::of(&renderer, RuxoObjectList::globalMediaID);
    for (int32_t i = 0; media && i < media->count(); ++i) add(static_cast<Volumetric*>(media->at(i)), 1);
}

void EnclosingVolumeProbe::add(Volumetric* volume, int32_t count) {
    if (!volume) return;
    const auto known = std::ranges::find(volumes, volume, &EnclosingVolume::volume);
    if (known != volumes.end())
        known->count += count;
    else
        (void)volumes.append({volume, count}); // Without memory the point is lit as if in the open.
}
