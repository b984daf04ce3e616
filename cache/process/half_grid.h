#pragma once

#include "foundation/ruxutils/spin_lock.h"
#include "foundation/zorutils/array.h"
#include "foundation/zorutils/parallel.h"
#include "grid/cell_strides.h"

#include <span>

namespace ParticlesToGrid {

/// One half cell, which covers 2x2x2 cells of the full grid: its children, numbered as by `cornerOffset`.
struct VoxelFLIP {
    static constexpr int32_t noParticle = -1;

    int32_t head = noParticle;
    int32_t count = 0;
    RuxUtils::SpinLock lock;
};

/// Particles sorted into a grid of half the resolution.
class HalfGrid {
public:
    /// `positions` are in the cell coordinates of the full grid, and must outlive this object.
    HalfGrid(const Vec3i& fullResolution, std::span<const Vector> positions);

    /// Sorts the particles in, leaving out those that are outside the grid or not finite. False when memory
    /// runs out.
    [[nodiscard]] bool build();

    int32_t countIn(const Vec3i& halfCell) const { return voxels[resolution.indexOf(halfCell)].count; }

    /// Calls `visit(int32_t particle)` in descending order, however many jobs did the sorting.
    template <typename Visit>
    void forEachParticleIn(const Vec3i& halfCell, Visit visit) const {
        for (int32_t i = voxels[resolution.indexOf(halfCell)].head; i != VoxelFLIP::noParticle; i = next[i])
            visit(i);
    }

    /// Calls `visit(const Vec3i& halfCell)` for one job's share. Jobs take turns row by row, which spreads a
    /// liquid's surface over all of them.
    template <typename Visit>
    void forEachHalfCellOf(const ZORUtils::Job& job, Visit visit) const {
        if (resolution.cellCount() == 0) return;
        for (int64_t row = job.index; row < int64_t{resolution.y} * resolution.z;
             row += job.owner->jobCount()) {
            Vec3i halfCell{0, static_cast<int32_t>(row % resolution.y),
                           static_cast<int32_t>(row / resolution.y)};
            for (; halfCell.x < resolution.x; ++halfCell.x) visit(halfCell);
        }
    }

    const Vec3i fullResolution;
    const Vec3i resolution;
    const std::span<const Vector> positions;

private:
    void insert(int32_t particle);

    LargeArray<VoxelFLIP> voxels;
    /// For each particle, the next one in its half cell.
    ZorArray<int32_t> next;
};

} // namespace ParticlesToGrid
