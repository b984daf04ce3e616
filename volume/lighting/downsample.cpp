/*
 * Shrinks the fire's emission or the smoke's extinction to a coarser grid by splatting fine cells
 * into it. `ReducedGrid::of` settles the coarse shape first. The two downsample functions then
 * wrap a per-cell evaluation in a lambda that yields nothing for cells too weak to count, and
 * `MTDownsampleGrid` runs it over the grid in parallel. Results are added to the target and
 * nothing here clears it, so the caller decides what it starts from.
 */
#include "volume/lighting/downsample.h"

#include "foundation/ruxutils/progress_callback.h"
#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "foundation/zorutils/parallel.h"
#include "grid/splats.h"

namespace {

using ZORUtils::Job;

/// The remapped value of one cell of a slot; 0 when the slot is empty.
float slotValue(const VolumeShader& shader, ChannelSlot slot, int64_t index) {
    const GridChannelProxy<float>& channel = shader.channels[slot];
    return channel.present ? shader.channelRemap[slot].apply(channel.data->valueAt(index)) : 0.0f;
}

Color cellEmission(const VolumeShader& shader, int64_t index, const Vector& point) {
    constexpr float oneCell = 1.0f;
    const FireOpacityMode mode = shader.params.fireOpacityMode;
    VolumeSample sample{.gridPoint = point, .uvw = shader.getUVW(point)};

    float coverage = 1.0f;
    // In the `additive` and `own` modes the smoke has no say: opacity is not read and coverage
    // stays 1.
    if (mode != FireOpacityMode::additive && mode != FireOpacityMode::own) {
        sample.values[ChannelSlot::opacity] = slotValue(shader, ChannelSlot::opacity, index);
        coverage = shader.getOpacity(sample, oneCell).mean();
        if (mode == FireOpacityMode::smoke && coverage < shader.params.skipTransp) return {};
    }
    sample.values[ChannelSlot::emission] = slotValue(shader, ChannelSlot::emission, index);
    return shader.getEmissionColor(sample, oneCell) * coverage;
}

// The mean of the three channels' logarithms, taken as one logarithm of their product. An opacity
// of 0.5 in each channel gives log(0.125) / 3, about -0.693. Each transparency is at least
// 0.000001, so a fully opaque map gives about -13.8 and not minus infinity.
float mappedExtinction(const Color& opacity) {
    static constexpr float least = 0.000001f;
    const auto transparency = [](float t) { return std::max(1.0f - clampOrLow(t, least, 1.0f), least); };
    return std::log(transparency(opacity.r) * transparency(opacity.g) * transparency(opacity.b)) / 3.0f;
}

float cellExtinction(const VolumeShader& shader, int64_t index, const Vector& point) {
    // The map replaces the smoke here, so the opacity channel is not read and `opacityTimesMap`
    // has no effect.
    if (shader.flags.has(ShaderFlag::opacityFromMap))
        return mappedExtinction(shader.sampleMapAt(TextureMap::opacity, point));

    const float extinction = shader.smokeExtinctionAt(slotValue(shader, ChannelSlot::opacity, index));
    // Smoke has a negative extinction, so the map leaves its shadow alone. Stored scenes rely on that look.
    if (!shader.flags.has(ShaderFlag::opacityTimesMap) || extinction <= 0.0f) return extinction;
    return extinction * shader.sampleMapAt(TextureMap::opacity, point).mean();
}

/// Splats `valueOf(int64_t index, const Vector& point)`, an optional, of every grid cell into the reduced
/// grid.
///
/// Each job owns whole reduced slices and visits every grid cell that reaches them, so no two jobs add to
/// one cell, and each cell gets its terms in the same order however the slices are shared.
template <typename T, typename ValueOf>
class MTDownsampleGrid final : public ZORUtils::ZorParallel {
public:
    MTDownsampleGrid(const VolumeShader& shader, const ReducedGrid& reduced, std::span<T> target,
                     ValueOf valueOf)
        : shader(shader), reduced(reduced), target(target), valueOf(valueOf) {}

    void runDownsample(int threads, RuxUtils::ProgressCallback* callback) {
        // Neighbours both evaluate the grid cells between their slices, so thin shares do not pay.
        constexpr int leastSlicesPerJob = 3;
        const int wanted = threads == allThreads ? defaultThreadCount() : threads;
        // Ten reduced slices allow at most three jobs, and fewer than six run as one.
        setupThreads(std::min(wanted, std::max(1, reduced.res.z / leastSlicesPerJob)));
        splitRange(reduced.res.z);
        if (callback) callback->setTotal(shader.resolution.z / jobCount());
        run(0, callback);
    }

    void doParallelJob(Job& job) override {
        const Vec3i& res = shader.resolution;
        for (int z = 0; z < res.z; ++z) {
            const auto lowerSlice = static_cast<int64_t>(static_cast<float>(z) * inverseScale);
            // A grid slice reaches its lower reduced slice and the one above. At a scale of 2, z =
            // 5 falls at 2.5 and reaches slices 2 and 3, so jobs that own 0 to 2 and 3 to 5 both
            // visit it. Each keeps just its own part, by the test on `cell.z` in `splatRow`.
            if (lowerSlice + 1 < job.begin || lowerSlice >= job.end) continue;
            for (int y = 0; y < res.y; ++y) {
                if (checkAbort()) return;
                splatRow(job, y, z);
            }
            // Only the first job reports, which is why the total was set to one job's share of the
            // slices.
            if (job.index == 0) progress.set(z + 1);
        }
    }

    const char* getName() const override { return "MTDownsampleGrid"; }

private:
    void splatRow(const Job& job, int y, int z) {
        const int64_t rowStart = shader.resolution.indexOf({0, y, z});
        for (int x = 0; x < shader.resolution.x; ++x) {
            const Vector point = Vec3i(x, y, z).toVector();
            const std::optional<T> value = valueOf(rowStart + x, point);
            if (!value || isCutAway(point)) continue;

            // Dividing by the number of grid cells in a reduced cell turns the sum of splats into
            // a mean: at a volume of 8, each cell adds an eighth of its value, spread by the
            // weights.
            const T share = *value / reduced.volume;
            forEachSplatCorner(reduced.res, point * inverseScale, [&](const Vec3i& cell, float weight) {
                if (cell.z >= job.begin && cell.z < job.end)
                    target[reduced.res.indexOf(cell)] += share * weight;
            });
        }
    }

    // Without `invertCutter` the cells outside the cutter are removed, and with it those inside.
    // Without a cutter tree none are.
    bool isCutAway(const Vector& point) const {
        return shader.cutterTree && shader.cutterTree->isInside(gridToCutter.transformPoint(point)) ==
                                        shader.flags.has(ShaderFlag::invertCutter);
    }

    const VolumeShader& shader;
    const ReducedGrid& reduced;
    const std::span<T> target;
    const ValueOf valueOf;
    // This initialiser reads `reduced` and the next one `shader`, so both must stay declared below
    // those members.
    const float inverseScale = 1.0f / reduced.scale;
    const Transform gridToCutter = shader.getInverseTransformAtTime(0.0f).then(shader.gizmoInverse[0]);
};

} // namespace

std::optional<ReducedGrid> ReducedGrid::of(const Vec3i& fullRes, float volume) {
    // With this limit on each axis, no index or size in bytes can overflow.
    constexpr float longestAxis = 0x1p19f;
    // Written as a negated comparison so that NaN is refused too.
    if (!(volume > 0.0f) || !std::isfinite(volume)) return {};

    ReducedGrid reduced{.volume = volume, .scale = std::pow(volume, 1.0f / 3.0f), .res = {}};
    for (int axis = 0; axis < 3; ++axis) {
        // Rounded up, so a partly filled last cell is kept: at a volume of 8 the scale is 2, and
        // 101 cells become 51.
        const float cells = std::ceil(static_cast<float>(fullRes[axis]) * (1.0f / reduced.scale));
        // Must come before the cast, since converting a float beyond the integer's range is
        // undefined.
        if (cells > longestAxis) return {};
        reduced.res[axis] = static_cast<int32_t>(cells);
    }
    return reduced;
}

void downsampleEmission(const VolumeShader& shader, const ReducedGrid& reduced, std::span<Color> target,
                        float threshold, float multiplier, int threads,
                        RuxUtils::ProgressCallback* callback) {
    const auto brightEmission = [&](int64_t index, const Vector& point) -> std::optional<Color> {
        const Color emission = cellEmission(shader, index, point);
        // The threshold applies after the multiplier: components that add up to 0.3, times 2, pass
        // a threshold of 0.5. A NaN sum fails the comparison and is dropped.
        if (threshold < multiplier * emission.sum()) return emission * multiplier;
        return {};
    };
    MTDownsampleGrid(shader, reduced, target, brightEmission).runDownsample(threads, callback);
}

void downsampleExtinction(const VolumeShader& shader, const ReducedGrid& reduced, std::span<float> target,
                          int threads) {
    // Turns the opacity limit into an extinction, so cells compare without an exponential each. A
    // `skipTransp` of 0.01 gives about -0.01005: an extinction of -0.02 is kept and -0.005 is
    // dropped.
    const float faintest = std::log(1.0f - shader.params.skipTransp);
    const auto denseExtinction = [&](int64_t index, const Vector& point) -> std::optional<float> {
        const float extinction = cellExtinction(shader, index, point);
        if (extinction < faintest) return extinction;
        return {};
    };
    MTDownsampleGrid(shader, reduced, target, denseExtinction).runDownsample(threads, nullptr);
}
