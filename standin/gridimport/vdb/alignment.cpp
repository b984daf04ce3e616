/*
 * Brings a set of grids onto one voxel lattice and finds the box of cells around their active
 * voxels. The first grid's transform is the start; its voxels double in size until the predicted
 * box fits a frame, and then the grids that differ are resampled. The prediction uses bounding
 * boxes alone, so trying a size costs no resampling.
 */
#include "standin/gridimport/vdb/alignment.h"

#include <openvdb/tools/GridTransformer.h>

namespace standin::vdb {
namespace {

using VoxelTransform = openvdb::math::Transform;

Vector toVector(const openvdb::Vec3d& v) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z())};
}

// The axes are the images of the world's unit vectors, and the translation is where the world's
// origin falls, counted from `origin`. Plain voxels of size 0.5 with `origin` (10, 0, 0) give an x
// axis of (2, 0, 0) and a translation of (-10, 0, 0).
Transform findWorldToCell(const VoxelTransform& voxels, const openvdb::Coord& origin) {
    const auto imageOf = [&](const openvdb::Vec3d& axis) {
        return toVector(voxels.baseMap()->applyInverseJacobian(axis));
    };
    return {{imageOf({1, 0, 0}), imageOf({0, 1, 0}), imageOf({0, 0, 1})},
            toVector(voxels.worldToIndex(openvdb::Vec3d(0.0)) - origin.asVec3d())};
}

void requireUsable(const VoxelTransform& voxels) {
    if (!voxels.isLinear()) throw std::runtime_error("A grid's transform is not linear.");
    // Tested in single precision, as the frame stores it: what is invertible in doubles can still
    // overflow or get a determinant of 0 here.
    const Transform worldToVoxel = findWorldToCell(voxels, {});
    if (!isFinite(worldToVoxel) || worldToVoxel.determinant() == 0.0f)
        throw std::runtime_error("A grid's transform has no inverse.");
}

/// A box around the voxels that are active once `grid`, which has some, is brought to `voxels`.
openvdb::BBoxd predictActiveBox(const FloatGrid& grid, const VoxelTransform& voxels) {
    // Each pass of the resampler spreads the values by one of its own voxels.
    constexpr double resamplingFringe = 4.0;
    const openvdb::CoordBBox active = grid.evalActiveVoxelBoundingBox();
    openvdb::BBoxd box(active.min().asVec3d(), active.max().asVec3d());
    if (grid.transform() == voxels) return box;
    // Linear sampling lets a value reach one source voxel beyond the active box.
    box.expand(1.0);
    box = voxels.worldToIndex(grid.transform().indexToWorld(box));
    box.expand(resamplingFringe);
    return box;
}

bool fitsInFrame(std::span<const FloatGrid::Ptr> grids, const VoxelTransform& voxels) {
    constexpr double mostCells = INT32_MAX;
    // Half the range keeps a difference of two coordinates in an int: from -1073741823 to
    // 1073741823 there are 2147483647 voxels, exactly `INT32_MAX`.
    constexpr double farthestVoxel = INT32_MAX / 2;
    openvdb::BBoxd all;
    for (const FloatGrid::Ptr& grid : grids) {
        if (grid->activeVoxelCount() > 0) all.expand(predictActiveBox(*grid, voxels));
    }
    if (!all.isSorted()) return true;
    const openvdb::BBoxd reachable(openvdb::Vec3d(-farthestVoxel), openvdb::Vec3d(farthestVoxel));
    return reachable.isInside(all) && (all.extents() + 1.0).product() <= mostCells;
}

FloatGrid::Ptr resample(const FloatGrid& grid, const VoxelTransform& voxels) {
    const FloatGrid::Ptr resampled = newGrid(grid.background(), voxels);
    // This is the form that OpenVDB holds ready compiled.
    openvdb::util::NullInterrupter never;
    openvdb::tools::resampleToMatch<openvdb::tools::BoxSampler>(grid, *resampled, never);
    return resampled;
}

} // namespace

CellLayout alignGrids(std::span<FloatGrid::Ptr> grids) {
    for (const FloatGrid::Ptr& grid : grids) requireUsable(grid->transform());

    const VoxelTransform::Ptr voxels = grids.front()->transform().copy();
    bool isDownsampled = false;
    while (!fitsInFrame(grids, *voxels)) {
        voxels->preScale(2.0);
        // Each doubling divides the determinant by 8, so a box that never fits ends in this
        // exception and not in an endless loop.
        requireUsable(*voxels);
        isDownsampled = true;
    }

    openvdb::CoordBBox cells;
    for (FloatGrid::Ptr& grid : grids) {
        if (grid->transform() != *voxels) grid = resample(*grid, *voxels);
        cells.expand(grid->evalActiveVoxelBoundingBox());
    }
    if (cells.empty()) cells.resetToCube({}, 1);
    const openvdb::Coord size = cells.dim();
    return {
        cells.min(), {size.x(), size.y(), size.z()}, findWorldToCell(*voxels, cells.min()), isDownsampled};
}

} // namespace standin::vdb
