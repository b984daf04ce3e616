#pragma once

#include <cstdint>

class ZorvaneFrameData;
namespace CacheIO {
struct GridMapping;
}
namespace RuxUtils {
class ThreadManager;
}

/// What `gridimport_f3d` and `gridimport_vdb` export. The libraries define these functions; the
/// plug-in looks them up by name and never links them. No exception may leave one.
///
/// An import fills `resolution`, `transform` and `channelMask` of the frame and, unless it reads the
/// header only, its `channels`: present, with one reference, on the renderer's heap. It skips
/// mappings whose channel lies outside 0..31.
///
/// A grid that stays inside the OpenVDB library is named by a handle and an index within it. Its
/// cells are numbered like those of a dense grid of the frame's resolution. Any number of threads
/// may read a grid at once; only their walks write to it concurrently.
namespace GridImportLibrary {
extern "C" {

/// Called once after loading; 0 means success.
int Initialize();

/// The imports return 0, or 3 without a file, 4 for a damaged one or one without a mapped grid,
/// 6 when Field3D cannot read it, and 7 (Field3D) or 9 (OpenVDB) when memory runs out.
int ImportFrameF3D(const char* path, ZorvaneFrameData* frame, bool headerOnly,
                   const CacheIO::GridMapping* mappings, int mappingCount);
/// Sets `*fileTimed` to non-zero when the file gave the frame's time. Without mappings the default
/// ones apply. `threadManager` may be null.
int ImportFrameVDB(const char* path, ZorvaneFrameData* frame, int* fileTimed, bool headerOnly,
                   const CacheIO::GridMapping* mappings, int mappingCount,
                   RuxUtils::ThreadManager* threadManager);

/// These three are looked up but never called, so their arguments are of no concern here.
int importFrameVDBFromStream();
int GetAvailableChannels();
int ExportFrame();

/// Widens [`*min`, `*max`] to hold every value of the grid.
void ReadVDBminMax(void* grid, int index, float* min, float* max);
float ReadVDBvoxel(void* grid, int index, int64_t cell);
void WriteVDBvoxel(void* grid, int index, int64_t cell, float value);

/// Weighted sums of the 2x2x2 cells from `base` upwards and of the 3x3x3 cells around `center`.
/// Weights run x fastest, then y, then z. Cells past an edge read as the edge's cell.
float SumVDBcube2x2(void* grid, int index, const int base[3], const float weights[8]);
float SumVDBcube3x3(void* grid, int index, const int center[3], const float weights[27], float kernelParam);

/// Widen [`*min`, `*max`] to hold the cells that the sum of the same size reads.
void MinMaxVDBcube2x2(void* grid, int index, const int base[3], float* min, float* max);
void MinMaxVDBcube3x3(void* grid, int index, const int center[3], float* min, float* max);

/// Starts one job's walk over its share of the voxels; null when it has none.
void* ForEachVDBvoxelPrep(void* grid, int index, int jobIndex);
/// Delivers the current voxel's value and cell; false at the end of the walk.
bool ForEachVDBvoxelStep(void* grid, int index, void* iterator, float* value, int* x, int* y, int* z);
/// Stores `value` in the current voxel and moves to the job's next one. `step` is always 1.
void ForEachVDBvoxelNext(void* grid, int index, void* iterator, int jobCount, int step, float value);
void ForEachVDBvoxelEnd(void* grid, int index, void* iterator);

/// Gives up one grid; the handle goes with the last of its grids.
void DeleteVDBgridData(void* grid, int index);

} // extern "C"
} // namespace GridImportLibrary
