/*
 * Keeps the functions of two import libraries in tables of pointers, and lets other code call
 * those for library-held grids like ordinary functions. The table members take their types from
 * the declarations in grid/import_library.h. The global forwarders pass their arguments unchanged
 * through the `vdb` table, so it must be filled before the first such grid is used.
 */
#pragma once

#include "grid/import_library.h"

/// The entry points of the import libraries, null while unbound. They are written once, at set-up,
/// and only read afterwards.
namespace GridImport {

struct F3dEntryPoints {
    // `decltype` does not evaluate its operand, so this takes the function's type without needing
    // a definition to link.
    decltype(&GridImportLibrary::Initialize) Initialize = nullptr;
    decltype(&GridImportLibrary::ImportFrameF3D) ImportFrameF3D = nullptr;
    decltype(&GridImportLibrary::GetAvailableChannels) GetAvailableChannels = nullptr;

    bool canImport() const;
};

struct VdbEntryPoints {
    decltype(&GridImportLibrary::Initialize) Initialize = nullptr;
    decltype(&GridImportLibrary::ImportFrameVDB) ImportFrameVDB = nullptr;
    decltype(&GridImportLibrary::importFrameVDBFromStream) importFrameVDBFromStream = nullptr;
    decltype(&GridImportLibrary::ReadVDBminMax) ReadVDBminMax = nullptr;
    decltype(&GridImportLibrary::ReadVDBvoxel) ReadVDBvoxel = nullptr;
    decltype(&GridImportLibrary::WriteVDBvoxel) WriteVDBvoxel = nullptr;
    decltype(&GridImportLibrary::SumVDBcube2x2) SumVDBcube2x2 = nullptr;
    decltype(&GridImportLibrary::SumVDBcube3x3) SumVDBcube3x3 = nullptr;
    decltype(&GridImportLibrary::MinMaxVDBcube2x2) MinMaxVDBcube2x2 = nullptr;
    decltype(&GridImportLibrary::MinMaxVDBcube3x3) MinMaxVDBcube3x3 = nullptr;
    decltype(&GridImportLibrary::ForEachVDBvoxelPrep) ForEachVDBvoxelPrep = nullptr;
    decltype(&GridImportLibrary::ForEachVDBvoxelStep) ForEachVDBvoxelStep = nullptr;
    decltype(&GridImportLibrary::ForEachVDBvoxelNext) ForEachVDBvoxelNext = nullptr;
    decltype(&GridImportLibrary::ForEachVDBvoxelEnd) ForEachVDBvoxelEnd = nullptr;
    decltype(&GridImportLibrary::DeleteVDBgridData) DeleteVDBgridData = nullptr;
    decltype(&GridImportLibrary::GetAvailableChannels) GetAvailableChannels = nullptr;
    // Neither test below asks for this entry, so a library without it can still pass both.
    decltype(&GridImportLibrary::ExportFrame) ExportFrame = nullptr;

    // Leaves out the entries for grids: a table can pass this and still fail `canHoldGrids`.
    bool canImport() const;
    /// Whether every entry that a library-held grid needs is bound.
    bool canHoldGrids() const;
};

extern constinit F3dEntryPoints f3d;
extern constinit VdbEntryPoints vdb;

} // namespace GridImport

// Forwarders to the OpenVDB library; grid/import_library.h has their contracts. An import fails
// rather than hand out a library-held grid whose entries are unbound, so they need no test.

inline void ReadVDBminMax(void* grid, int index, float* min, float* max) {
    // The range is widened, not replaced, so start from `unsetMin` and `unsetMax` to get the
    // grid's own.
    GridImport::vdb.ReadVDBminMax(grid, index, min, max);
}

// Cells count x fastest: in a grid of 4x3x2, cell (1, 2, 1) is 1 + 2 * 4 + 1 * 12 = 21.
inline float ReadVDBvoxel(void* grid, int index, int64_t cell) {
    return GridImport::vdb.ReadVDBvoxel(grid, index, cell);
}

inline void WriteVDBvoxel(void* grid, int index, int64_t cell, float value) {
    GridImport::vdb.WriteVDBvoxel(grid, index, cell, value);
}

// Weights follow `cornerOffset`: weight 5 goes to the cell at `base` + (1, 0, 1).
inline float SumVDBcube2x2(void* grid, int index, const int base[3], const float weights[8]) {
    return GridImport::vdb.SumVDBcube2x2(grid, index, base, weights);
}

// Weights follow `blockOffset`: weight 13 is the centre's, and 14 that of its next cell along x.
inline float SumVDBcube3x3(void* grid, int index, const int center[3], const float weights[27],
                           float kernelParam) {
    return GridImport::vdb.SumVDBcube3x3(grid, index, center, weights, kernelParam);
}

inline void MinMaxVDBcube2x2(void* grid, int index, const int base[3], float* min, float* max) {
    GridImport::vdb.MinMaxVDBcube2x2(grid, index, base, min, max);
}

inline void MinMaxVDBcube3x3(void* grid, int index, const int center[3], float* min, float* max) {
    GridImport::vdb.MinMaxVDBcube3x3(grid, index, center, min, max);
}

inline void* ForEachVDBvoxelPrep(void* grid, int index, int jobIndex) {
    return GridImport::vdb.ForEachVDBvoxelPrep(grid, index, jobIndex);
}

// Does not advance the walk; `ForEachVDBvoxelNext` must follow before the next call.
inline bool ForEachVDBvoxelStep(void* grid, int index, void* iterator, float* value, int* x, int* y, int* z) {
    return GridImport::vdb.ForEachVDBvoxelStep(grid, index, iterator, value, x, y, z);
}

// Always stores, so a walk that only reads must hand back the value it was given.
inline void ForEachVDBvoxelNext(void* grid, int index, void* iterator, int jobCount, int step, float value) {
    GridImport::vdb.ForEachVDBvoxelNext(grid, index, iterator, jobCount, step, value);
}

inline void ForEachVDBvoxelEnd(void* grid, int index, void* iterator) {
    GridImport::vdb.ForEachVDBvoxelEnd(grid, index, iterator);
}

/// Does nothing while unbound: the grids of a refused import are released through it too.
inline void DeleteVDBgridData(void* grid, int index) {
    // `canImport` does not ask for this entry, so an import can run while it is null.
    if (GridImport::vdb.DeleteVDBgridData) GridImport::vdb.DeleteVDBgridData(grid, index);
}
