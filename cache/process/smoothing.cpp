#include "cache/process/smoothing.h"

#include "cache/process/smoothing_noise.h"
#include "foundation/ruxutils/hi_res_timer.h"
#include "foundation/zorutils/log.h"
#include "grid/cell_strides.h"
#include "grid/parallel_iter.h"

#include <array>
#include <utility>

using ZORUtils::Job;

namespace {

using Taps = std::array<float, 3>;
constexpr Taps blurTaps{1.0f, 2.0f, 1.0f};
constexpr Taps halfBlurTaps{0.5f, 1.0f, 0.5f};
constexpr Taps slopeTaps{-1.0f, 0.0f, 1.0f};

/// A 3x3x3 kernel that is the product of one row of taps for each axis.
template <Taps alongX, Taps alongY, Taps alongZ>
class Kernel {
public:
    /// The weighted sum around an interior cell.
    static float apply(const GridChannelData<float>& grid, int64_t index, const Vec3i& cell,
                       float kernelParam) {
        if (grid.isVdb)
            return SumVDBcube3x3(grid.vdbGrid, grid.vdbIndex, cell.data(), weights.data(), kernelParam);
        const int64_t row = grid.res.x;
        const int64_t layer = row * grid.res.y;
        return sum<alongZ>(index, layer, [&](int64_t inLayer) {
            return sum<alongY>(inLayer, row, [&](int64_t inRow) {
                return sum<alongX>(inRow, 1, [&](int64_t tap) { return grid.cells[tap]; });
            });
        });
    }

private:
    template <Taps taps, typename Value>
    static float sum(int64_t center, int64_t stride, Value value) {
        const float outer = taps[0] * value(center - stride) + taps[2] * value(center + stride);
        if constexpr (taps[1] == 0.0f)
            return outer;
        else
            return outer + taps[1] * value(center);
    }

    static constexpr std::array<float, blockCellCount> weights = blockWeights(alongX, alongY, alongZ);
};

using SobelX = Kernel<slopeTaps, blurTaps, blurTaps>;
using SobelY = Kernel<blurTaps, slopeTaps, blurTaps>;
using SobelZ = Kernel<blurTaps, blurTaps, slopeTaps>;
using Binomial = Kernel<blurTaps, blurTaps, halfBlurTaps>;
constexpr float binomialTotal = 32.0f;
/// 1 / (16 sqrt 3).
constexpr float gradientScale = 0.03608439f;

/// The jobs that smooth one grid. Only the cells on edges, whose gradient reaches the threshold, are
/// stored between reading the grid and writing it.
class MTSmooth final : public ZORUtils::ZorParallel {
public:
    MTSmooth(GridChannelData<float>& grid, float kernelParam) : grid(grid), kernelParam(kernelParam) {}

    const char* getName() const override { return "MTSmooth"; }

    /// False when memory runs out.
    bool prepare() {
        setupThreads(allThreads);
        splitRange(interiorLayers());
        return gradients.setExactSize(grid.res.cellCount()) && jobStarts.setExactSize(jobCount());
    }

    void measureGradients() {
        runEach(nullptr, [this](Job& job) {
            for (int64_t z = job.index + 1; z < grid.res.z - 1; z += jobCount()) {
                forEachInteriorCell(z, [this](int64_t index, const Vec3i& cell) {
                    const Vector slope{SobelX::apply(grid, index, cell, 0.0f),
                                       SobelY::apply(grid, index, cell, 0.0f),
                                       SobelZ::apply(grid, index, cell, 0.0f)};
                    gradients[index] = gradientScale * length(slope);
                });
            }
        });
    }

    /// False when memory runs out.
    bool smoothEdges(float threshold) {
        if (!smoothed.setExactSize(assignOutputRanges(threshold))) return false;
        runEach(nullptr, [&](Job& job) {
            float* out = smoothed.data() + jobStarts[job.index];
            forEachEdgeCell(job.begin, job.end, threshold, [&](int64_t index, const Vec3i& cell) {
                *out++ = smoothedValue(index, cell, threshold);
            });
        });
        // On this thread alone: a write may change the structure of a library's sparse grid.
        const float* in = smoothed.data();
        forEachEdgeCell(0, interiorLayers(), threshold,
                        [&](int64_t index, const Vec3i&) { grid.setValueAt(index, *in++); });
        return true;
    }

private:
    int64_t interiorLayers() const { return std::max(grid.res.z - 2, 0); }

    template <typename Visit>
    void forEachInteriorCell(int64_t z, Visit visit) const {
        for (Vec3i cell{1, 1, static_cast<int32_t>(z)}; cell.y < grid.res.y - 1; ++cell.y) {
            for (cell.x = 1; cell.x < grid.res.x - 1; ++cell.x) visit(grid.res.indexOf(cell), cell);
        }
    }

    /// Over the interior layers [begin, end), counted from the first of them.
    template <typename Visit>
    void forEachEdgeCell(int64_t begin, int64_t end, float threshold, Visit visit) const {
        for (int64_t layer = begin; layer < end; ++layer) {
            forEachInteriorCell(layer + 1, [&](int64_t index, const Vec3i& cell) {
                if (gradients[index] >= threshold) visit(index, cell);
            });
        }
    }

    /// Fills `jobStarts`, and returns the number of edge cells.
    int64_t assignOutputRanges(float threshold) {
        runEach(nullptr, [&](Job& job) {
            int64_t count = 0;
            forEachEdgeCell(job.begin, job.end, threshold, [&](int64_t, const Vec3i&) { ++count; });
            jobStarts[job.index] = count;
        });
        int64_t total = 0;
        for (int64_t& start : jobStarts) total += std::exchange(start, total);
        return total;
    }

    /// The blur fades in from a gradient at the threshold to one at twice the threshold.
    float smoothedValue(int64_t index, const Vec3i& cell, float threshold) const {
        constexpr float leastFadingThreshold = 0.0001f;
        const float blurred = Binomial::apply(grid, index, cell, kernelParam) / binomialTotal;
        if (threshold < leastFadingThreshold) return blurred;
        return mix(grid.valueAt(index), blurred,
                   clampOrLow((gradients[index] - threshold) / threshold, 0.0f, 1.0f));
    }

    GridChannelData<float>& grid;
    const float kernelParam;
    /// Measured once, on the unsmoothed grid; only the interior cells have a value.
    LargeArray<float> gradients;
    /// The new values of the edge cells in layer order, and where each job's begin.
    LargeArray<float> smoothed;
    ZorArray<int64_t> jobStarts;
};

void addNoise(GridChannelProxy<float>& channel, const SmoothingAddNoiseFunc& noise) {
    constexpr float leastAmount = 0.00001f;
    if (noise.amount > leastAmount)
        GridChannelProxy<float>::ParallelIter<SmoothingAddNoiseFunc>(noise, channel).visitAll();
}

bool smoothGrid(GridChannelData<float>& grid, int iterations, const SmoothingParams& params) {
    constexpr float thresholdGrowth = 1.2f;
    MTSmooth jobs(grid, params.kernelParam);
    if (!jobs.prepare()) return false;
    jobs.measureGradients();
    float threshold = params.threshold;
    for (int i = 0; i < iterations; ++i, threshold *= thresholdGrowth) {
        if (!jobs.smoothEdges(threshold)) return false;
    }
    return true;
}

} // namespace

void runSmoothing(int iterations, GridChannelProxy<float>& channel, const Transform& cellToPosition,
                  const SmoothingParams& params) {
    const RuxUtils::HiResTimer timer;
    // A grid without cells may still claim any number of rows.
    if (channel.data->res.cellCount() > 0) {
        addNoise(channel, {params.noise, cellToPosition});
        if (!smoothGrid(*channel.data, iterations, params))
            logMessage("[WARNING] Out of memory during grid smoothing\n");
    }
    channel.unsetRange();
    logMessage("Grid Smooth: %f\n",
               static_cast<double>(timer.elapsed(RuxUtils::TimeUnit::microseconds)) * 1e-6);
}
