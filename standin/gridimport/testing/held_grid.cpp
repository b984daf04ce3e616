/*
 * Keeps a dense array of floats behind an opaque grid pointer and serves the voxel entry points
 * from it. `holdGrid` builds the array and hands it to a channel together with an index, which
 * must come back with the pointer in later calls. Single cells, small cubes and whole walks all
 * read the same array. A walk is prepared, then alternates between step and next until step
 * returns false, and is ended; the grid itself is deleted separately.
 */
#include "standin/gridimport/testing/held_grid.h"

#include <cstdlib>
#include <memory>

namespace {

/// Not 0, so that a caller that forgets to pass the index is caught.
constexpr int heldIndex = 5;

// `cells` must hold one value for each cell of `res`, because positions inside `res` are turned
// into indices without a further check.
struct HeldGrid : HeapObject {
    Vec3i res;
    ZORUtils::LargeArray<float> cells;

    /// Calls `visit(value)` for the `size`^3 cells from `first` on, x fastest.
    template <typename Visit>
    void forEachInCube(const Vec3i& first, int size, Visit visit) const {
        for (int64_t tap = 0; tap < Vec3i(size).cellCount(); ++tap) {
            // Cells outside the grid take the value of the nearest edge cell. With 4 cells on an
            // axis, a cube of 2 from 3 on reads cells 3 and 4, and 4 becomes 3, so the edge counts
            // twice.
            const Vec3i cell = minEach(maxEach(first + Vec3i(size).cellAt(tap), Vec3i(0)), res - Vec3i(1));
            visit(cells[res.indexOf(cell)]);
        }
    }

    // `weights` needs `size`^3 values in the order of the visit, x fastest.
    float sumCube(const Vec3i& first, int size, const float* weights) const {
        float sum = 0.0f;
        forEachInCube(first, size, [&](float value) { sum += *weights++ * value; });
        return sum;
    }
};

HeldGrid& heldGrid(void* grid, int index) {
    if (index != heldIndex) std::abort();
    return *static_cast<HeldGrid*>(grid);
}

Vec3i toCell(const int cell[3]) {
    return {cell[0], cell[1], cell[2]};
}

// Only widens the range that the caller passes in, so both values must be set before the call.
auto widening(float* min, float* max) {
    return [min, max](float value) {
        *min = std::min(*min, value);
        *max = std::max(*max, value);
    };
}

/// A job's walk: it takes every `jobCount`-th cell.
struct Walk {
    int64_t cell;
};

} // namespace

bool standin::holdGrid(GridChannelProxy<float>& channel, const Vec3i& res, std::span<const float> cells) {
    // The channel's old contents go first, so they are lost even when the new grid cannot be made.
    channel.release();
    std::unique_ptr<HeldGrid> grid(new HeldGrid);
    if (!grid || !grid->cells.assign(cells) || !channel.newData()) return false;
    grid->res = res;
    channel.data->isVdb = true;
    channel.data->refCount = 1;
    channel.data->res = res;
    // Ownership moves to the channel only after the last step that can fail; until then an early
    // return frees the grid.
    channel.data->vdbGrid = grid.release();
    channel.data->vdbIndex = heldIndex;
    channel.present = true;
    return true;
}

namespace GridImportLibrary {

void ReadVDBminMax(void* grid, int index, float* min, float* max) {
    std::ranges::for_each(heldGrid(grid, index).cells, widening(min, max));
}

float ReadVDBvoxel(void* grid, int index, int64_t cell) {
    return heldGrid(grid, index).cells[cell];
}

void WriteVDBvoxel(void* grid, int index, int64_t cell, float value) {
    heldGrid(grid, index).cells[cell] = value;
}

float SumVDBcube2x2(void* grid, int index, const int base[3], const float weights[8]) {
    return heldGrid(grid, index).sumCube(toCell(base), 2, weights);
}

float SumVDBcube3x3(void* grid, int index, const int centre[3], const float weights[27], float) {
    // The cube begins one cell before its centre: centre 5 covers cells 4 to 6 on each axis.
    return heldGrid(grid, index).sumCube(toCell(centre) - Vec3i(1), 3, weights);
}

void MinMaxVDBcube2x2(void* grid, int index, const int base[3], float* min, float* max) {
    heldGrid(grid, index).forEachInCube(toCell(base), 2, widening(min, max));
}

void MinMaxVDBcube3x3(void* grid, int index, const int centre[3], float* min, float* max) {
    heldGrid(grid, index).forEachInCube(toCell(centre) - Vec3i(1), 3, widening(min, max));
}

void* ForEachVDBvoxelPrep(void* grid, int index, int jobIndex) {
    // Each job starts at the cell of its own index. With 3 cells, job 3 has nothing to do and gets
    // null.
    return jobIndex < heldGrid(grid, index).cells.count() ? new Walk{jobIndex} : nullptr;
}

bool ForEachVDBvoxelStep(void* grid, int index, void* iterator, float* value, int* x, int* y, int* z) {
    const HeldGrid& held = heldGrid(grid, index);
    // Reads without moving on; the walk advances in `ForEachVDBvoxelNext`, so a step repeated
    // without it gives the same cell.
    const int64_t current = static_cast<Walk*>(iterator)->cell;
    if (current >= held.cells.count()) return false;
    const Vec3i cell = held.res.cellAt(current);
    *value = held.cells[current];
    *x = cell.x;
    *y = cell.y;
    *z = cell.z;
    return true;
}

void ForEachVDBvoxelNext(void* grid, int index, void* iterator, int jobCount, int, float value) {
    Walk& walk = *static_cast<Walk*>(iterator);
    heldGrid(grid, index).cells[walk.cell] = value;
    // Of 10 cells and 4 jobs, job 1 takes cells 1, 5 and 9, and stops at 13. Jobs never share a
    // cell as long as all pass the same `jobCount`.
    walk.cell += jobCount;
}

void ForEachVDBvoxelEnd(void*, int, void* iterator) {
    delete static_cast<Walk*>(iterator);
}

void DeleteVDBgridData(void* grid, int index) {
    delete &heldGrid(grid, index);
}

} // namespace GridImportLibrary
