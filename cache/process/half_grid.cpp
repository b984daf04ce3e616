/*
 * Sorts particles into linked lists, one per half cell, whose links share one array indexed by
 * particle. The constructor only sets the sizes; `build` allocates and has parallel jobs insert,
 * so the lists can be read once it has returned true.
 */
#include "cache/process/half_grid.h"

namespace ParticlesToGrid {
namespace {

// Rounds up, so that an odd size keeps its last layer: 5 cells give 5 - 2 = 3 half cells.
Vec3i halved(const Vec3i& res) {
    return {res.x - res.x / 2, res.y - res.y / 2, res.z - res.z / 2};
}

} // namespace

HalfGrid::HalfGrid(const Vec3i& fullResolution, std::span<const Vector> positions)
    : fullResolution(fullResolution), resolution(halved(fullResolution)), positions(positions) {}

bool HalfGrid::build() {
    const auto count = static_cast<int32_t>(positions.size());
    if (!voxels.setExactSize(resolution.cellCount()) || !next.setExactSize(count)) return false;
    ZORUtils::parallelFor("ParticlesToHalfGridMT", count, [this](ZORUtils::Job& job) {
        for (int64_t particle = job.begin; particle < job.end; ++particle)
            insert(static_cast<int32_t>(particle));
    });
    return true;
}

void HalfGrid::insert(int32_t particle) {
    const Vector p = positions[static_cast<size_t>(particle)] * 0.5f;
    const Vec3i halfCell{toIntOrLowest(std::floor(p.x)), toIntOrLowest(std::floor(p.y)),
                         toIntOrLowest(std::floor(p.z))};
    if (!resolution.holds(halfCell)) return;

    VoxelFLIP& voxel = voxels[resolution.indexOf(halfCell)];
    const RuxUtils::SpinLock::Scope locked(voxel.lock);
    // Descending order makes the list independent of which job gets the lock first: 5 goes between
    // 7 and 3. `noParticle`, -1, is below every index and so ends the walk.
    int32_t* link = &voxel.head;
    while (*link > particle) link = &next[*link];
    next[particle] = *link;
    *link = particle;
    ++voxel.count;
}

} // namespace ParticlesToGrid
