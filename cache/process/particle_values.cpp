#include "cache/process/particle_values.h"

#include "foundation/zorutils/log.h"
#include "grid/cell_range.h"

using ZORUtils::Job;

namespace ParticlesToGrid {
namespace {

template <typename T>
struct Mean {
    T sum{};
    int32_t count = 0;

    void add(const T& value) {
        sum += value;
        ++count;
    }
    T value() const { return sum / static_cast<float>(count); }
};

/// A grid in which only some cells have a value; the others are 0.
template <typename T>
struct PartialGrid {
    Vec3i res;
    T* cells;
    uint8_t* filled;

    void set(int64_t index, const T& value) const {
        cells[index] = value;
        filled[index] = true;
    }

    void addIfFilled(const Vec3i& cell, Mean<T>& mean) const {
        if (res.holds(cell) && filled[res.indexOf(cell)]) mean.add(cells[res.indexOf(cell)]);
    }

    /// Over the cell and the seven below it. On a low face the cell stands in for the missing ones.
    Mean<T> boxMean(const Vec3i& cell) const {
        Mean<T> mean;
        for (int corner = 0; corner < 8; ++corner)
            addIfFilled(maxEach(cell - cornerOffset(corner), Vec3i(0)), mean);
        return mean;
    }

    /// Over the six neighbours of an empty cell; nothing for a filled one, which keeps its value.
    Mean<T> dilatedMean(const Vec3i& cell) const {
        Mean<T> mean;
        if (filled[res.indexOf(cell)]) return mean;
        for (const Vec3i& step : {Vec3i{1, 0, 0}, Vec3i{0, 1, 0}, Vec3i{0, 0, 1}}) {
            addIfFilled(cell - step, mean);
            addIfFilled(cell + step, mean);
        }
        return mean;
    }
};

/// A particle exactly on the upper child counts to the lower one, and so does one beyond the full grid.
int childOf(const Vector& p, const Vec3i& halfCell, const Vec3i& fullResolution) {
    int child = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const int32_t upper = 2 * halfCell[axis] + 1;
        if (p[axis] > static_cast<float>(upper) && upper < fullResolution[axis]) child |= 1 << axis;
    }
    return child;
}

template <typename T>
void averageIntoChildren(const HalfGrid& particles, const Vec3i& halfCell, const T* values,
                         const PartialGrid<T>& grid) {
    if (particles.countIn(halfCell) == 0) return;
    Mean<T> means[8];
    particles.forEachParticleIn(halfCell, [&](int32_t i) {
        means[childOf(particles.positions[static_cast<size_t>(i)], halfCell, grid.res)].add(values[i]);
    });
    for (int child = 0; child < 8; ++child) {
        if (means[child].count > 0)
            grid.set(grid.res.indexOf(halfCell * 2 + cornerOffset(child)), means[child].value());
    }
}

/// One job's part of a filter over the whole grid. All jobs read, then all write, so it keeps its results
/// until the others have done reading.
template <typename T>
class FilterBuffer {
public:
    FilterBuffer(Job& job, const PartialGrid<T>& grid) : job(job), grid(grid) {}

    bool allocate() {
        return values.setExactSize(job.length) && hasValue.setExactSize(job.length / wordBits + 1);
    }

    /// Replaces the cells for which `meanAt(cell)` has something. False when the run was aborted.
    template <typename MeanAt>
    bool apply(MeanAt meanAt) {
        if (job.owner->barrier()) return false;
        std::ranges::fill(hasValue, 0);
        forEachCell(grid.res, job.begin, job.end, [&](int64_t index, const Vec3i& cell) {
            const Mean<T> mean = meanAt(cell);
            if (mean.count == 0) return;
            const int64_t own = index - job.begin;
            values[own] = mean.value();
            hasValue[own / wordBits] |= uint64_t{1} << own % wordBits;
        });

        if (job.owner->barrier()) return false;
        for (int64_t own = 0; own < job.length; ++own) {
            if (hasValue[own / wordBits] >> own % wordBits & 1) grid.set(job.begin + own, values[own]);
        }
        return true;
    }

private:
    static constexpr int64_t wordBits = 64;

    Job& job;
    const PartialGrid<T>& grid;
    LargeArray<T> values;
    /// A bit for each of `values`, set when it holds a result.
    LargeArray<uint64_t> hasValue;
};

template <typename T>
void particlesToArray(Job& job, const PartialGrid<T>& grid) {
    FilterBuffer<T> filter(job, grid);
    if (!filter.allocate()) {
        logMessage("Out-of-memory during particlesToArray buffer initialization\n");
        return job.owner->requestAbort();
    }
    const auto box = [&](const Vec3i& cell) { return grid.boxMean(cell); };
    const auto dilation = [&](const Vec3i& cell) { return grid.dilatedMean(cell); };
    if (filter.apply(box) && filter.apply(dilation)) filter.apply(dilation);
}

} // namespace

template <typename T>
bool spreadParticleValues(const HalfGrid& particles, const T* values, ZeroedArray<T, int64_t>& cells) {
    const int64_t cellCount = particles.fullResolution.cellCount();
    ZeroedArray<uint8_t, int64_t> filled;
    if (!cells.recreate(cellCount) || !filled.recreate(cellCount)) return false;

    const PartialGrid<T> grid{particles.fullResolution, cells.data(), filled.data()};
    ZORUtils::parallelFor("ParticleChannelToGridMT", cellCount, [&](Job& job) {
        particles.forEachHalfCellOf(
            job, [&](const Vec3i& halfCell) { averageIntoChildren(particles, halfCell, values, grid); });
        particlesToArray(job, grid);
    });
    return true;
}

template bool spreadParticleValues(const HalfGrid&, const float*, ZeroedArray<float, int64_t>&);
template bool spreadParticleValues(const HalfGrid&, const Vector*, ZeroedArray<Vector, int64_t>&);

} // namespace ParticlesToGrid
