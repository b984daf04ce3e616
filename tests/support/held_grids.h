#pragma once

#include "cache/frame/frame_data.h"
#include "standin/gridimport/testing/held_grid.h"

#include <new>

// Grids that live inside an import library, for tests that link `held_grids`:
//
//     const test::HeldGrids library;
//     auto frame = test::makeFrame(...);
//     library.takeOver(*frame);

namespace test {

/// While it lives, the voxel entry points are bound to those of the test import library. Declare it before
/// the grids that it holds.
class HeldGrids {
public:
    HeldGrids() {
        namespace library = GridImportLibrary;
        GridImport::vdb.ReadVDBminMax = library::ReadVDBminMax;
        GridImport::vdb.ReadVDBvoxel = library::ReadVDBvoxel;
        GridImport::vdb.WriteVDBvoxel = library::WriteVDBvoxel;
        GridImport::vdb.SumVDBcube2x2 = library::SumVDBcube2x2;
        GridImport::vdb.SumVDBcube3x3 = library::SumVDBcube3x3;
        GridImport::vdb.MinMaxVDBcube2x2 = library::MinMaxVDBcube2x2;
        GridImport::vdb.MinMaxVDBcube3x3 = library::MinMaxVDBcube3x3;
        GridImport::vdb.ForEachVDBvoxelPrep = library::ForEachVDBvoxelPrep;
        GridImport::vdb.ForEachVDBvoxelStep = library::ForEachVDBvoxelStep;
        GridImport::vdb.ForEachVDBvoxelNext = library::ForEachVDBvoxelNext;
        GridImport::vdb.ForEachVDBvoxelEnd = library::ForEachVDBvoxelEnd;
        GridImport::vdb.DeleteVDBgridData = library::DeleteVDBgridData;
    }
    HeldGrids(const HeldGrids&) = delete;
    ~HeldGrids() { GridImport::vdb = before; }

    /// A library-held grid with the values of a dense one.
    GridChannelProxy<float> copyOf(const GridChannelProxy<float>& dense) const {
        GridChannelProxy<float> held;
        if (!standin::holdGrid(held, dense.data->res, dense.data->cells)) throw std::bad_alloc();
        return held;
    }

    /// Moves the frame's present channels into the library.
    void takeOver(ZorvaneFrameData& frame) const {
        for (GridChannelProxy<float>& channel : frame.channels) {
            if (channel.present) channel = copyOf(channel);
        }
    }

private:
    const GridImport::VdbEntryPoints before = GridImport::vdb;
};

} // namespace test
