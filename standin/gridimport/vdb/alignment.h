#pragma once

#include "foundation/zorutils/vocabulary.h"
#include "standin/gridimport/vdb/float_grid.h"

#include <span>

namespace standin::vdb {

/// The voxels that are a frame's cells.
struct CellLayout {
    /// The voxel that is cell 0.
    openvdb::Coord origin;
    Vec3i resolution;
    Transform worldToCell;
    bool isDownsampled;
};

/// Resamples the grids, of which there is at least one, until they all have the transform of the first,
/// with larger voxels if a frame could not number the cells otherwise. The cells are the box around their
/// active voxels, or a single one when they have none. Throws unless each transform is linear and invertible.
CellLayout alignGrids(std::span<FloatGrid::Ptr> grids);

} // namespace standin::vdb
