/*
 * Offers the VDB import as flat functions that take untyped handles. An import leaves a
 * `GridHandle` and a component index in each channel record, and the functions here turn that pair
 * back into a `SparseGrid`. A walk is Prep, then Step and Next in turn until Step returns false,
 * then End, which frees the iterator. A handle lives until `DeleteVDBgridData` has run once for
 * each component that it holds.
 */
#include "grid/import_library.h"
#include "standin/gridimport/vdb/frame_import.h"
#include "standin/gridimport/vdb/sparse_grid.h"

#include <openvdb/openvdb.h>

#include <numeric>

using standin::vdb::GridHandle;
using standin::vdb::SparseGrid;

namespace {

constexpr int failure = 1;

// The pair must be a record's `vdbGrid` and `vdbIndex`, and that component must not have been
// deleted yet.
SparseGrid& gridOf(void* handle, int index) {
    return *static_cast<GridHandle*>(handle)->components[index];
}

SparseGrid::Walk& walkOf(void* iterator) {
    return *static_cast<SparseGrid::Walk*>(iterator);
}

/// The cube of `size`^3 cells that has `cell` for its base, if 2, or for its centre, if 3.
template <int size>
auto readCube(void* handle, int index, const int cell[3]) {
    // A centre on the lowest coordinate has no cell below it; the one above reads the same edge of the box.
    constexpr int32_t back = (size - 1) / 2;
    // For size 2 `back` is 0 and the base stays as it is; for size 3 it is 1, so centre 5 reads
    // cells 4 to 6. Raising the centre first keeps the subtraction from overflowing at
    // `INT32_MIN`.
    const auto firstOf = [](int32_t centre) { return std::max(centre, INT32_MIN + back) - back; };
    return gridOf(handle, index).readCube<size>(Vec3i(firstOf(cell[0]), firstOf(cell[1]), firstOf(cell[2])));
}

template <size_t count>
float sumWeighted(const std::array<float, count>& values, const float* weights) {
    return std::transform_reduce(values.begin(), values.end(), weights, 0.0f);
}

// Starts from what `min` and `max` hold, so the caller must set both, and can gather several cubes
// into one range.
void widenRange(std::span<const float> values, float* min, float* max) {
    for (const float value : values) {
        *min = std::min(*min, value);
        *max = std::max(*max, value);
    }
}

/// Runs `work` and keeps what it throws from the caller. False when it threw.
template <typename Work>
bool attempt(Work work) noexcept {
    try {
        work();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

namespace GridImportLibrary {

int Initialize() {
    // Registers OpenVDB's grid types. It must come before the first import, since `createGrid`
    // fails for a type that is not registered.
    return attempt(openvdb::initialize) ? 0 : failure;
}

int ImportFrameVDB(const char* path, ZorvaneFrameData* frame, int* fileTimed, bool headerOnly,
                   const CacheIO::GridMapping* mappings, int mappingCount, RuxUtils::ThreadManager*) {
    // A count of 0 makes an empty span, for which `importFrame` takes the default mappings.
    return static_cast<int>(standin::vdb::importFrame(path, {mappings, static_cast<size_t>(mappingCount)},
                                                      headerOnly, *frame, *fileTimed));
}

int importFrameVDBFromStream() {
    return failure;
}

int GetAvailableChannels() {
    return failure;
}

int ExportFrame() {
    return failure;
}

void ReadVDBminMax(void* grid, int index, float* min, float* max) {
    gridOf(grid, index).widenRange(*min, *max);
}

float ReadVDBvoxel(void* grid, int index, int64_t cell) {
    return gridOf(grid, index).read(cell);
}

// Without memory for a new leaf the cell keeps its value.
void WriteVDBvoxel(void* grid, int index, int64_t cell, float value) {
    attempt([&] { gridOf(grid, index).write(cell, value); });
}

// The sums are flattened, because a ray calls one at every step.
[[gnu::flatten]] float SumVDBcube2x2(void* grid, int index, const int base[3], const float weights[8]) {
    return sumWeighted(readCube<2>(grid, index, base), weights);
}

[[gnu::flatten]] float SumVDBcube3x3(void* grid, int index, const int centre[3], const float weights[27],
                                     float) {
    return sumWeighted(readCube<3>(grid, index, centre), weights);
}

void MinMaxVDBcube2x2(void* grid, int index, const int base[3], float* min, float* max) {
    widenRange(readCube<2>(grid, index, base), min, max);
}

void MinMaxVDBcube3x3(void* grid, int index, const int centre[3], float* min, float* max) {
    widenRange(readCube<3>(grid, index, centre), min, max);
}

// Null means that this job has no leaf to visit or that memory ran out. `jobIndex` is also the
// position of the job's first leaf.
void* ForEachVDBvoxelPrep(void* grid, int index, int jobIndex) {
    SparseGrid::Walk* iterator = nullptr;
    attempt([&] {
        const SparseGrid::Walk walk = gridOf(grid, index).startWalk(jobIndex);
        if (!walk.isOver()) iterator = new SparseGrid::Walk(walk);
    });
    return iterator;
}

// Does not move on, so a second call reports the same voxel until `ForEachVDBvoxelNext` has run.
bool ForEachVDBvoxelStep(void*, int, void* iterator, float* value, int* x, int* y, int* z) {
    const SparseGrid::Walk& walk = walkOf(iterator);
    if (walk.isOver()) return false;
    const Vec3i cell = walk.cell();
    *value = walk.value();
    *x = cell.x;
    *y = cell.y;
    *z = cell.z;
    return true;
}

// `jobCount` is the stride through the leaves: of 4 jobs, job 1 visits leaves 1, 5, 9 and so on.
// It must equal the number of jobs started, or leaves are skipped or visited twice.
void ForEachVDBvoxelNext(void*, int, void* iterator, int jobCount, int, float value) {
    walkOf(iterator).storeAndAdvance(value, jobCount);
}

void ForEachVDBvoxelEnd(void*, int, void* iterator) {
    delete &walkOf(iterator);
}

// For a vector the count goes from 3 to 0, and the call that reaches 0 deletes the handle, in
// whatever order the components go.
void DeleteVDBgridData(void* grid, int index) {
    GridHandle* handle = static_cast<GridHandle*>(grid);
    handle->components[index].reset();
    if (--handle->heldCount == 0) delete handle;
}

} // namespace GridImportLibrary
