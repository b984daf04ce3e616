/*
 * Turns a world ray into a linked list of segments, one for each stretch of volume left to march.
 * `BuildSegments` gets candidate volumes from the finder, or clips the ray to each grid box in
 * turn; `addVolume` then drops those that this kind of ray ignores, and a cutter mesh splits a
 * volume's interval into the stretches it keeps. What remains goes through `appendSegment`, which
 * takes a record from the pool and links it. Distances are measured along the world ray from `p0`
 * throughout, so intervals of different volumes and cutter crossings can be compared directly.
 */
#include "volume/march/segment_builder.h"

#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "foundation/zorutils/log.h"

using ZORUtils::ZorKDTree;

namespace {

/// From this many on, the tree's query for large scenes is the better one.
constexpr size_t manyVolumes = 1025;

/// Walks a world ray from one crossing of a volume's cutter to the next.
class CutterWalk {
public:
    /// The walk begins this far before `start`, so that it finds a face that lies on the start itself.
    static constexpr float lead = 1.0f;

    CutterWalk(const VolumeShader& shader, const Vector& origin, const Vector& direction, float start,
               float time)
        : tree(*shader.cutterTree), inverted(shader.flags.has(ShaderFlag::invertCutter)), time(time) {
        // `along` is not normalised, so the ray's parameter in cutter space still counts world
        // distance, shifted by `lead`. With `start` 5 the walk begins at world distance 4, and a
        // face at world distance 5 is met at parameter 6, which `distance` turns back into 5.
        const Transform toCutter = shader.getGizmoInverseAtTime(time);
        const Vector along = toCutter.transformVector(direction);
        ray = {toCutter.transformPoint(origin) - along * lead, along, start};
    }

    /// Moves to the next crossing. False when there is none, or when the mesh seems to have no end of them.
    bool advance() {
        constexpr int suspiciousHits = 9990;
        constexpr int maxHits = 9999;
        if (hits > 0) startAtLastHit();

        ray.tmax = largeFloat;
        lastHit.index = tree.traceRay(ray, &lastHit, time, &kind);
        if (lastHit.index == ZorKDTree::noObject) return false;
        // `hits` counts the crossings accepted before this one, so the message starts with the
        // 9992nd crossing and the walk gives up after accepting 10000.
        if (hits > suspiciousHits)
            logMessage("#BuildSegments: potential infinite loop gmaxt:%g trg:%d\n", ray.tmax, lastHit.index);
        return hits++ <= maxHits;
    }

    /// Along the world ray.
    float distance() const { return ray.tmax - lead; }
    bool entersKeptSide() const { return (kind == ZorKDTree::HitKind::front) != inverted; }

private:
    void startAtLastHit() {
        if (ray.tmax > ray.tmin) {
            ray.tmin = ray.tmax;
            return;
        }
        // The last hit did not get past the start of its query, as when two faces coincide. A
        // small push, 0.0001 at a distance of 100, keeps the walk from standing still.
        logMessage("#BuildSegments: potential infinite loop mint>=maxt: %g %g \n", ray.tmin, ray.tmax);
        constexpr float relativeNudge = 1e-6f;
        ray.tmin += ray.tmax * relativeNudge;
    }

    const ZorKDTree& tree;
    const bool inverted;
    const float time;
    ZorKDTree::Ray ray;
    ZorKDTree::Skip lastHit;
    ZorKDTree::HitKind kind = ZorKDTree::HitKind::none;
    int hits = 0;
};

} // namespace

SegmentBuilder::SegmentBuilder(RayPurpose purpose, Illuminator& illuminator, VolumeFinder* volumeTree,
                               float time)
    : purpose(purpose), illuminator(illuminator), volumeTree(volumeTree), time(time),
      rayDepth(illuminator.getLightCount()) {}

void SegmentBuilder::BuildSegments(std::span<VolumeShader* const> shaders, const Vector& p0,
                                   const Vector& p1) {
    constexpr float shortestSqr = 1e-12f;
    const float distanceSqr = lengthSqr(p1 - p0);
    // Written as a negation so that a NaN distance is turned away together with points closer than
    // 1e-6, before the division below.
    if (!(distanceSqr >= shortestSqr)) return;
    const float distance = std::sqrt(distanceSqr);
    origin = p0;
    direction = (p1 - p0) / distance;

    if (volumeTree && std::ssize(shaders) > VolumeFinder::fewVolumes && volumeTree->isEnabled()) {
        // The span belongs to this thread's latest query, so nothing in this loop may ask the
        // finder again on the same thread.
        for (const VolumeOnRay& volume : queryTree(shaders.size(), distance))
            addVolume(*volume.shader, volume.ray);
        return;
    }
    for (VolumeShader* shader : shaders) {
        GridRay ray(shader->getTransformAtTime(time), origin, direction, 0.0f, distance);
        ray.clipTo(shader->gridBox);
        if (ray.hasLength()) addVolume(*shader, ray);
    }
}

std::span<const VolumeOnRay> SegmentBuilder::queryTree(size_t volumeCount, float distance) const {
    const int thread = illuminator.threadIndex;
    return volumeCount < manyVolumes
               ? volumeTree->findVolumesOnRay(origin, direction, 0.0f, distance, thread)
               : volumeTree->findVolumesOnRayLarge(origin, direction, 0.0f, distance, thread);
}

void SegmentBuilder::addVolume(VolumeShader& shader, const GridRay& ray) {
    if (purpose == RayPurpose::shadow && shader.nodeFlags.has(NodeFlag::castsNoShadow)) return;
    if (shader.nodeFlags.hasAny(illuminator.rayState2)) return;

    // The ray state is read only after this call, so that the tests below see whatever it sets for
    // this shader.
    illuminator.setVolumeShader(&shader);
    const Flags<RayState> state = illuminator.rayState;
    // Noted before the later tests, so a volume that ends up without a segment can still mark the
    // ray.
    if (state.has(RayState::startsInVolume)) selfShadow = true;
    if (state.has(RayState::reducedShading) && !state.has(RayState::ignoresGiLimits) &&
        !shader.nodeFlags.has(NodeFlag::generatesGi))
        return;

    if (shader.cutterTree) return addCutVolume(shader, ray);
    appendSegment(shader, ray);
}

void SegmentBuilder::addCutVolume(VolumeShader& shader, const GridRay& ray) {
    // Until a crossing says otherwise, the ray is taken to be outside the mesh.
    bool kept = shader.flags.has(ShaderFlag::invertCutter);
    bool entered = false;
    float start = ray.tMin;
    for (CutterWalk walk(shader, origin, direction, ray.tMin, time); walk.advance();) {
        kept = walk.entersKeptSide();
        // A stretch is written out at each crossing that leaves the kept side. With entries at 2
        // and 3 and exits at 6 and 8, the second entry does not move `start`, and the stretches
        // are 2 to 6 and 6 to 8. If the first crossing is an exit, the ray began on the kept side
        // and the stretch runs from `ray.tMin`.
        if (!kept) appendStretch(shader, ray, start, walk.distance());
        // Where shells overlap, a stretch starts at the first of its entries.
        if (!kept || !entered) start = walk.distance();
        entered = kept;
        if (walk.distance() >= ray.tMax) break;
    }
    if (kept) appendStretch(shader, ray, start, ray.tMax);
}

void SegmentBuilder::appendStretch(VolumeShader& shader, GridRay ray, float start, float end) {
    ray.tMin = std::max(ray.tMin, start);
    ray.tMax = std::min(ray.tMax, end);
    if (ray.tMax > ray.tMin) appendSegment(shader, ray);
}

void SegmentBuilder::appendSegment(VolumeShader& shader, const GridRay& ray) {
    RaySegment* const segment = pool.allocate(1);
    if (!segment) return;
    shader.initRaySegment(*segment, ray, false);
    // Set after `initRaySegment`, so that its setup cannot overwrite them. A segment without
    // `shading` is still linked and marched, only without colour.
    segment->flags.set(SegmentFlag::shading, wantsColorOf(shader));
    segment->flags.set(SegmentFlag::marchOnly, purpose == RayPurpose::sampledColor);
    ++count;
    farthest = std::max(farthest, ray.tMax);

    if (purpose != RayPurpose::shadow) return linkByEntry(*segment);
    // A shadow ray needs no order, so the segment simply goes to the front and the search is
    // spared.
    segment->next = std::exchange(head, segment);
}

bool SegmentBuilder::wantsColorOf(const VolumeShader& shader) const {
    if (purpose == RayPurpose::shadow) return false;
    const Flags<RayState> state = illuminator.rayState;
    if (!state.has(RayState::globalIllumination) || state.has(RayState::ignoresGiLimits)) return true;
    return shader.nodeFlags.has(NodeFlag::generatesGi) && rayDepth <= shader.params.bounces;
}

// Keeps the list sorted by `t`. Starting at `lastLinked` is valid because everything before it
// begins no later than it does. Using `<=` in both tests puts a newcomer behind its equals: with
// 1, 3 and 5 linked, a second 3 lands between 3 and 5.
void SegmentBuilder::linkByEntry(RaySegment& segment) {
    // Volumes tend to arrive from near to far, so the search goes on from the last one when it can.
    RaySegment** link = lastLinked && lastLinked->t() <= segment.t() ? &lastLinked->next : &head;
    while (*link && (*link)->t() <= segment.t()) link = &(*link)->next;
    segment.next = std::exchange(*link, &segment);
    lastLinked = &segment;
}
