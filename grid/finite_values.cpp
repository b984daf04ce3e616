#include "grid/finite_values.h"

#include "foundation/zorutils/log.h"

namespace {

/// Walks, as one job, the voxels that the import library holds for the grid, and stores in each what
/// `visit` makes of its value. The cells that no voxel stands for are not visited.
template <typename Visit>
void walkLibraryVoxels(const GridChannelData<float>& grid, Visit visit) {
    constexpr int onlyJob = 0, jobCount = 1, step = 1;
    void* iterator = ForEachVDBvoxelPrep(grid.vdbGrid, grid.vdbIndex, onlyJob);
    if (!iterator) return;
    float value;
    Vec3i cell;
    while (ForEachVDBvoxelStep(grid.vdbGrid, grid.vdbIndex, iterator, &value, &cell.x, &cell.y, &cell.z))
        ForEachVDBvoxelNext(grid.vdbGrid, grid.vdbIndex, iterator, jobCount, step, visit(value));
    ForEachVDBvoxelEnd(grid.vdbGrid, grid.vdbIndex, iterator);
}

/// The import library's range of every cell, which may take in NaN and infinities.
struct LibraryRange {
    float min = unsetMin<float>;
    float max = unsetMax<float>;

    explicit LibraryRange(const GridChannelData<float>& grid) {
        ReadVDBminMax(grid.vdbGrid, grid.vdbIndex, &min, &max);
    }
    bool isFinite() const { return std::isfinite(min) && std::isfinite(max); }
};

FiniteValues findLibraryValues(const GridChannelData<float>& grid) {
    FiniteValues found;
    if (const LibraryRange range(grid); range.isFinite()) {
        found.min = range.min;
        found.max = range.max;
        return found;
    }
    walkLibraryVoxels(grid, [&](float value) {
        found.include(value);
        return value;
    });
    return found;
}

void replaceInfinities(GridChannelData<float>& grid, const FiniteValues& found) {
    if (grid.isVdb) return walkLibraryVoxels(grid, [&](float value) { return found.mend(value); });
    for (float& value : grid.cells) value = found.mend(value);
}

/// `readAs` holds the ends that the infinities were read as, and `found` counts them.
void warnOfValuesNotFinite(const char* file, const char* gridName, const FiniteValues& found,
                           const FiniteValues& readAs, bool anyFinite) {
    const auto count = static_cast<long long>(found.notFinite);
    if (anyFinite) {
        logMessage("[WARNING] %s, grid %s: %lld %s not finite. Infinities are read as the nearer end of the "
                   "finite range, %g to %g.\n",
                   file, gridName, count, count == 1 ? "voxel is" : "voxels are", readAs.min, readAs.max);
    } else {
        logMessage("[WARNING] %s, grid %s: none of its %lld voxels is finite. Infinities are read as %g.\n",
                   file, gridName, count, FiniteValues::withoutRange);
    }
}

/// The range of the grid once its infinities are replaced.
FiniteValues rangeOfMended(const GridChannelData<float>& grid, FiniteValues found) {
    // The walk has left out the cells that no voxel stands for, but the library's range has them now. Where
    // their value lies beyond the voxels', on the side of an infinity, that infinity has become the voxels'
    // end rather than theirs.
    if (grid.isVdb) {
        const LibraryRange whole(grid);
        for (const float end : {whole.min, whole.max}) {
            if (std::isfinite(end)) found.include(end);
        }
    }
    if (!found.hasRange()) found.include(FiniteValues::withoutRange);
    return found;
}

/// The grid's range, but at an end where infinities lay beyond it, the end that they became. The two differ
/// only where the library's cells that no voxel stands for lie beyond the voxels.
FiniteValues endsReadAs(const FiniteValues& voxels, const FiniteValues& grid) {
    FiniteValues ends = grid;
    if (voxels.infinite > voxels.positiveInfinite) ends.min = voxels.min;
    if (voxels.positiveInfinite > 0) ends.max = voxels.max;
    return ends;
}

} // namespace

FiniteValues findFiniteValues(std::span<const float> values) {
    FiniteValues found;
    for (const float value : values) found.include(value);
    return found;
}

void mendInfinities(GridChannelProxy<float>& grid, const char* file, const char* gridName) {
    if (!grid.present) return;
    GridChannelData<float>& data = *grid.data;
    FiniteValues found = data.isVdb ? findLibraryValues(data) : findFiniteValues(data.cells.span());
    if (found.infinite > 0) {
        const FiniteValues voxels = found;
        replaceInfinities(data, voxels);
        found = rangeOfMended(data, voxels);
        warnOfValuesNotFinite(file, gridName, voxels, endsReadAs(voxels, found), voxels.hasRange());
    }
    grid.min = data.min = found.min;
    grid.max = data.max = found.max;
}
