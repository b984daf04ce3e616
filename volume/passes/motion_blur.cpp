#include "foundation/ruxutils/spin_lock.h"
#include "foundation/ruxutils/text.h"
#include "foundation/zorutils/parallel.h"
#include "grid/cell_range.h"
#include "grid/cell_strides.h"
#include "grid/splats.h"
#include "volume/passes/pass_result.h"
#include "volume/progress_scope.h"
#include "volume/volume_shader.h"

namespace {

using ZORUtils::Job;

/// Follows the fluid of every cell over the shutter interval, and leaves in each cell the mean of the ways
/// back of all the fluid that passes it.
class MTSplatVelPaths final : public ZORUtils::ZorParallel {
public:
    MTSplatVelPaths(const VolumeShader& shader, std::span<Color> offsets)
        : shader(shader), res(shader.resolution), offsets(offsets),
          windowStart(shader.params.shutterCentre - shader.params.shutterLength / 2),
          windowEnd(shader.params.shutterCentre + shader.params.shutterLength / 2) {}

    PassResult splat(int threads, const ProgressScope& display) {
        if (!weights.recreate(res.cellCount()) || !layerLocks.recreate(res.z + 1))
            return PassResult::outOfMemory;
        setupThreads(threads);
        display.setTotal(res.z);
        splitRange(res.cellCount() / res.x);
        run(0, display.callback());
        if (display.aborted()) return PassResult::stopped;

        splitRange(res.cellCount());
        runEach(nullptr, [this](Job& job) { normalizeOffsets(job.begin, job.end); });
        return PassResult::done;
    }

    /// The job's range counts rows along x.
    void doParallelJob(Job& job) override {
        for (int64_t row = job.begin; row < job.end && !checkAbort(); ++row) {
            forEachCell(res, row * res.x, (row + 1) * res.x,
                        [this](int64_t index, const Vec3i& cell) { followCell(index, cell); });
            if (row % res.y == 0) progress.add(1);
        }
    }

    const char* getName() const override { return "MTSplatVelPaths"; }

private:
    /// Guards the offsets and weights of one z layer. It fills a cache line, so that jobs at different layers
    /// do not slow each other.
    static constexpr size_t cacheLine = 64;
    struct LayerLock {
        RuxUtils::SpinLock lock;
        std::byte padding[cacheLine - sizeof(RuxUtils::SpinLock)];
    };
    static_assert(sizeof(LayerLock) == cacheLine);

    static constexpr float negligible = 0.000001f;

    void followCell(int64_t index, const Vec3i& cell) {
        const Vector point = cell.toVector();
        const Vector perFrame = shader.getVelocity(point) * shader.params.frameSeconds;
        const float speed = length(perFrame);
        if (speed <= negligible) {
            const RuxUtils::SpinLock::Scope lock(layerLocks[cell.z].lock);
            weights[index] += 1.0f;
        } else if (std::isfinite(speed) && std::isfinite(windowEnd - windowStart)) {
            splatPath(point, perFrame, speed);
        }
    }

    /// Steps about a cell at a time, over that part of the window in which the path can be in the grid.
    void splatPath(const Vector& point, const Vector& perFrame, float speed) {
        const double step =
            std::max(std::min(windowEnd - windowStart - negligible, 1.0f / speed), negligible);
        const double earliest = std::max<double>(windowStart, -longestPath / speed);
        const double latest = std::min<double>(windowEnd, longestPath / speed);
        const double first = earliest + std::fmod(step - std::fmod(earliest - windowStart, step), step);
        for (int i = 0; first + i * step <= latest && i <= 2 * longestPath; ++i) {
            const Vector travelled = perFrame * static_cast<float>(first + i * step);
            splatAt(point + travelled, -travelled);
        }
    }

    void splatAt(const Vector& point, const Vector& offset) {
        const auto layer = static_cast<int>(clampOrLow(point.z, 0.0f, static_cast<float>(res.z - 1)));
        const RuxUtils::SpinLock::Scope lower(layerLocks[layer].lock);
        const RuxUtils::SpinLock::Scope upper(layerLocks[layer + 1].lock);
        splatColorWeighted(offsets.data(), res, point, toColor(offset), weights.data());
    }

    void normalizeOffsets(int64_t begin, int64_t end) {
        constexpr float leastWeight = 0.001f;
        for (int64_t cell = begin; cell < end; ++cell)
            offsets[cell] = weights[cell] > leastWeight ? offsets[cell] / weights[cell] : Color{};
    }

    const VolumeShader& shader;
    const Vec3i res;
    const std::span<Color> offsets;
    /// In frames from the frame's time.
    const float windowStart, windowEnd;
    /// In cells. A splat reaches the grid from up to two cells outside.
    const float longestPath = length(res.toVector() + Vector(2.0f));
    ZeroedArray<float, int64_t> weights;
    ZorArray<LayerLock> layerLocks;
};

/// Smooths a grid along one axis at a time. Taps outside the grid are left out, so the faces fade.
class MTGaussBlurVelAxis final : public ZORUtils::ZorParallel {
public:
    MTGaussBlurVelAxis(const Vec3i& res, std::span<Color> cells) : res(res), cells(cells) {}

    /// `radius` is at least 1. False when memory runs out.
    [[nodiscard]] bool setUp(int radius, int threads) {
        setupThreads(threads);
        if (!kernel.setExactSize(std::min(radius, longestLine - 1) + 1)) return false;
        for (int distance = 0; distance < kernel.count(); ++distance)
            kernel[distance] = tap(radius, distance);
        return lineCopies.setExactSize(int64_t{longestLine} * jobCount());
    }

    void blur(int axis, const ProgressScope& display) {
        const int64_t lineCount = res.cellCount() / res[axis];
        splitRange(lineCount);
        display.setTotal(lineCount / jobCount());
        run(axis, display.callback());
    }

    void doParallelJob(Job& job) override {
        const int axis = job.argument;
        const int64_t stride = strideOf(res, axis);
        const std::span<Color> copy =
            lineCopies.span().subspan(static_cast<size_t>(job.index) * longestLine, res[axis]);
        for (int64_t line = job.begin; line < job.end && !checkAbort(); ++line) {
            blurLine(&cells[lineStartOf(res, axis, line)], stride, copy);
            if (job.index == 0) progress.set(saturateToInt(static_cast<double>(line)));
        }
    }

    const char* getName() const override { return "MTGaussBlurVelAxis"; }

private:
    /// A tent of half-width `radius`, smoothed once more over three cells.
    static float tap(int radius, int distance) {
        double sum = 0.0;
        for (int at = distance - 1; at <= distance + 1; ++at) sum += std::max(radius - std::abs(at), 0);
        return static_cast<float>(sum / (3.0 * radius * radius));
    }

    void blurLine(Color* line, int64_t stride, std::span<Color> copy) const {
        const auto count = static_cast<int>(copy.size());
        const int radius = kernel.count() - 1;
        for (int i = 0; i < count; ++i) copy[i] = line[i * stride];
        for (int i = 0; i < count; ++i) {
            Color sum{};
            for (int from = std::max(i - radius, 0); from <= std::min(i + radius, count - 1); ++from)
                sum += copy[from] * kernel[std::abs(from - i)];
            line[i * stride] = sum;
        }
    }

    const Vec3i res;
    const std::span<Color> cells;
    const int longestLine = std::max({res.x, res.y, res.z});
    /// By the distance from the middle, as far as a line can reach.
    ZorArray<float> kernel;
    /// Room for one line for each job.
    LargeArray<Color> lineCopies;
};

PassResult smooth(const VolumeShader& shader, std::span<Color> offsets, int threads,
                  ProgressScope& progress) {
    constexpr int firstBlurPass = 2;
    const int radius = shader.params.mbSmooth;
    MTGaussBlurVelAxis job(shader.resolution, offsets);
    if (radius > 0 && !job.setUp(radius, threads)) return PassResult::outOfMemory;
    for (int axis = 0; axis < 3; ++axis) {
        char text[64];
        RuxUtils::safeSnprintf(text, sizeof text, "Calculating motion blur, pass %d", firstBlurPass + axis);
        progress.nextStage(text);
        if (radius > 0) job.blur(axis, progress);
        if (progress.aborted()) return PassResult::stopped;
    }
    return PassResult::done;
}

PassResult buildOffsets(VolumeShader& shader, int threads, GridChannelProxy<Color>& grid) {
    ProgressScope progress(shader, "Calculating motion blur, pass 1");
    if (!grid.allocate(shader.resolution)) return PassResult::outOfMemory;
    const PassResult splatted = MTSplatVelPaths(shader, grid.data->cells).splat(threads, progress);
    return splatted == PassResult::done ? smooth(shader, grid.data->cells, threads, progress) : splatted;
}

} // namespace

bool VolumeShader::prepareMotionBlur(int threads) {
    motionBlurVelocity.release();
    if (resolution.cellCount() == 0) return false;
    const PassResult result = buildOffsets(*this, threads, motionBlurVelocity);
    if (result != PassResult::done) motionBlurVelocity.release();
    return reportPass(result, "the motion blur grid");
}
