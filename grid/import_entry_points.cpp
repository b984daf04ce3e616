/*
 * Defines the two tables of entry points and tests whether enough of each is bound.
 */
#include "grid/import_entry_points.h"

namespace GridImport {

// Constant initialization makes every pointer null before any dynamic initializer runs, so an
// early test finds them unbound.
constinit F3dEntryPoints f3d;
constinit VdbEntryPoints vdb;

bool F3dEntryPoints::canImport() const {
    return Initialize && ImportFrameF3D && GetAvailableChannels;
}

bool VdbEntryPoints::canImport() const {
    return Initialize && ImportFrameVDB && importFrameVDBFromStream && GetAvailableChannels;
}

bool VdbEntryPoints::canHoldGrids() const {
    return ReadVDBminMax && ReadVDBvoxel && WriteVDBvoxel && SumVDBcube2x2 && SumVDBcube3x3 &&
           MinMaxVDBcube2x2 && MinMaxVDBcube3x3 && ForEachVDBvoxelPrep && ForEachVDBvoxelStep &&
           ForEachVDBvoxelNext && ForEachVDBvoxelEnd && DeleteVDBgridData;
}

} // namespace GridImport
