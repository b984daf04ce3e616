/*
 * Lights a volume's smoke with the glow of its own cells, on a reduced copy of its grid.
 * `buildMap` gathers the emitting cells as sources, prepares the medium that their light crosses
 * and picks the rule by which it fades; `MTCalcSelfIllumMap` then shares the sources among threads
 * and sums what they have lit. The map's cells also serve as scratch room in the search for
 * sources, so that search must end before any light is added. The map is kept only when the result
 * is `done`.
 */
#include "foundation/ruxutils/text.h"
#include "foundation/zorutils/parallel.h"
#include "volume/lighting/downsample.h"
#include "volume/lighting/light_propagator.h"
#include "volume/passes/pass_result.h"
#include "volume/progress_scope.h"

namespace {

using ZORUtils::Job;
using ColorCells = ZeroedArray<Color, int64_t>;
using SourceList = ZorArray<LightSource>;

/// Adds the light of all sources to a map. The jobs take the sources in turn.
template <typename Variant>
class MTCalcSelfIllumMap final : public ZORUtils::ZorParallel {
public:
    MTCalcSelfIllumMap(const Variant& variant, const VolumeShaderParams& params, const LightMedium& medium,
                       const SourceList& sources, std::span<Color> map)
        : variant(variant), params(params), medium(medium), sources(sources), map(map) {}

    // Works in two rounds: the jobs carry light from their sources, then add up their maps by
    // ranges of cells. A job beyond the number of sources would cost a whole map and light
    // nothing, hence the limit.
    PassResult propagate(int threads, const ProgressScope& display) {
        setupThreads(std::min(threads == allThreads ? defaultThreadCount() : threads, sources.count()));
        if (!jobMaps.allocate(static_cast<size_t>(jobCount() - 1))) return PassResult::outOfMemory;
        display.setTotal(sources.count());
        run(0, display.callback());
        if (display.aborted()) return PassResult::stopped;
        // The display is asked first. A request that remains is put down to memory, as
        // `doParallelJob` raises one only when an allocation fails.
        if (abortRequested()) return PassResult::outOfMemory;

        splitRange(std::ssize(map));
        runEach(nullptr, [this](Job& job) { addJobMaps(job.begin, job.end); });
        return PassResult::done;
    }

    void doParallelJob(Job& job) override {
        LightPropagator<Variant> propagator(medium, variant, params);
        ColorCells* const ownMap = job.index == 0 ? nullptr : &jobMaps[job.index - 1];
        if (!propagator.allocate() || (ownMap && !ownMap->recreate(std::ssize(map)))) requestAbort();
        // All jobs must give up together: each source belongs to one job, so a single job dropping
        // out would leave its sources dark.
        if (barrier()) return;

        // With 3 jobs and 8 sources, job 1 takes sources 1, 4 and 7. The jobs advance through the
        // list side by side, so job 0's position can stand for the progress of all.
        for (int64_t i = job.index; i < sources.count() && !checkAbort(); i += jobCount()) {
            propagator.propagateCellLight(sources[i], ownMap ? ownMap->span() : map);
            if (job.index == 0) progress.set(static_cast<int>(i));
        }
    }

    const char* getName() const override { return "MTCalcSelfIllumMap"; }

private:
    void addJobMaps(int64_t begin, int64_t end) {
        for (const ColorCells& part : jobMaps) {
            for (int64_t cell = begin; cell < end; ++cell) map[cell] += part[cell];
        }
    }

    const Variant variant;
    const VolumeShaderParams& params;
    const LightMedium& medium;
    const SourceList& sources;
    const std::span<Color> map;
    /// Every job but the first lights a map of its own: atomic additions to one would not scale.
    OwnedArray<ColorCells> jobMaps;
};

/// `cells` are the reduced grid's. They serve as scratch room, and are black before and after.
[[nodiscard]] bool findSources(const VolumeShader& shader, const ReducedGrid& reduced, float multiplier,
                               int threads, std::span<Color> cells, SourceList& sources) {
    constexpr float sourceScale = 0.41011214f;
    downsampleEmission(shader, reduced, cells, shader.params.selfIllumMapMinPow, multiplier, threads,
                       nullptr);
    for (int64_t cell = 0; cell < std::ssize(cells); ++cell) {
        // Taking the colour blackens the cell in the same step; otherwise the emission would later
        // be counted as light received. If `append` fails, the cells after this one stay coloured,
        // and `calcSelfIllumMap` releases the map.
        const Color color = std::exchange(cells[cell], Color{});
        if (color.sum() > 0.0f && !sources.append({reduced.res.cellAt(cell), color * sourceScale}))
            return false;
    }
    return true;
}

[[nodiscard]] bool buildMedium(const VolumeShader& shader, const ReducedGrid& reduced, int threads,
                               LightMedium& medium) {
    medium.res = reduced.res;
    if (!medium.extinction.setExactSize(reduced.res.cellCount())) return false;
    downsampleExtinction(shader, reduced, medium.extinction, threads);
    // The mean length of the three axes times the reduction: lengths of 1, 2 and 3 at a scale of 2
    // give 2 * 6 / 3 = 4.
    const float cellEdge = reduced.scale * shader.getInverseTransformAtTime(0.0f).axisLengthSum() / 3.0f;
    medium.findAbsorbers(shader.params.skipTransp, cellEdge);
    return medium.box.isEmpty() || medium.findEmptyRuns(threads);
}

std::array<char, 64> describeSources(int count) {
    // A count is shown in the largest unit of which it makes at least a half.
    constexpr int halfMillion = 500'000, halfThousand = 500;
    // 499 is shown as it stands, 500 as 0.5K and 500000 as 0.5M. Even the largest int needs only
    // 48 of the 64 characters.
    std::array<char, 64> text;
    if (count >= halfMillion)
        RuxUtils::safeSnprintf(text.data(), text.size(), "Calculating self-illumination from %.1fM cells",
                               count / 1e6);
    else if (count >= halfThousand)
        RuxUtils::safeSnprintf(text.data(), text.size(), "Calculating self-illumination from %.1fK cells",
                               count / 1e3);
    else
        RuxUtils::safeSnprintf(text.data(), text.size(), "Calculating self-illumination from %d cells",
                               count);
    return text;
}

PassResult buildMap(VolumeShader& shader, const ReducedGrid& reduced, float multiplier, int threads,
                    GridChannelProxy<Color>& map) {
    if (reduced.res.cellCount() == 0) return PassResult::skipped;
    SourceList sources;
    if (!map.allocate(reduced.res) ||
        !findSources(shader, reduced, multiplier, threads, map.data->cells, sources))
        return PassResult::outOfMemory;
    if (sources.empty()) return PassResult::skipped;

    const ProgressScope progress(shader, describeSources(sources.count()).data());
    LightMedium medium;
    if (!buildMedium(shader, reduced, threads, medium)) return PassResult::outOfMemory;
    // With an empty box the map stays black but counts as done, so it is kept, whereas a volume
    // without sources is skipped and loses its map.
    if (medium.box.isEmpty()) return progress.aborted() ? PassResult::stopped : PassResult::done;

    const VolumeShaderParams& params = shader.params;
    const auto propagateAs = [&](const auto& variant) {
        return MTCalcSelfIllumMap(variant, params, medium, sources, map.data->cells.span())
            .propagate(threads, progress);
    };
    const bool scatters =
        params.noScatter == Scattering::approximate || params.noScatter == Scattering::approximateWithShadows;
    return scatters ? propagateAs(OpacityVariant(params)) : propagateAs(TransmittanceVariant());
}

} // namespace

bool VolumeShader::calcSelfIllumMap(float reductionVolume, float multiplier, int threads) {
    // Released first, so that a failure below leaves no old map behind. The scale and resolution
    // are set before the map is built, whether or not that succeeds.
    selfIllumMap.release();
    const auto reduced = ReducedGrid::of(resolution, reductionVolume);
    if (!flags.has(ShaderFlag::gridSetUp) || !reduced) return false;
    selfIllumScale = reduced->scale;
    selfIllumRes = reduced->res;

    const PassResult result = buildMap(*this, *reduced, multiplier, threads, selfIllumMap);
    if (result != PassResult::done) selfIllumMap.release();
    return reportPass(result, "the self-illumination map");
}
