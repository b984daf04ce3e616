/*
 * Turns the glow of a volume into a limited list of point lights. The emission is averaged onto a
 * coarser grid, parallel jobs make lights of the cells above a threshold, and the joined list is
 * sorted by brightness and cut to length. Stops and memory failures travel up as pass results, and
 * the caller's list is replaced only at the very end.
 */
#include "foundation/zorutils/parallel.h"
#include "volume/lighting/downsample.h"
#include "volume/passes/pass_result.h"
#include "volume/progress_scope.h"

namespace {

using ZORUtils::Job;
using LightList = ZorArray<FireLightProps>;

/// The grid cells that one light stands for when "gridreduct" is 100%.
constexpr float cellsPerLight = 512.0f;

/// Sorts the brightest light to the front.
class LightSort final : public LightList {
public:
    // The comparison is turned round on purpose: the dimmer light counts as greater and moves
    // back, so that truncating the list drops the dimmest.
    bool greater(const FireLightProps& a, const FireLightProps& b) const override {
        return b.color.sum() > a.color.sum();
    }
};

/// Makes a light of every reduced cell that is bright enough.
class MTGatherLights final : public ZORUtils::ZorParallel {
public:
    // The grid and the emission are only referred to, so both must outlive the gathering. The
    // threshold uses the fixed `cellsPerLight`, whatever the actual reduction is.
    MTGatherLights(const VolumeShader& shader, const ReducedGrid& reduced, std::span<const Color> emission)
        : reduced(reduced), emission(emission), gridToWorld(shader.getInverseTransformAtTime(0.0f)),
          lightSize(gridToWorld.axisLengthSum() * sizePerEdgeSum * reduced.scale),
          threshold(shader.params.selfIllumMapMinPow / cellsPerLight) {}

    // Gives each job a list of its own, runs the jobs, and joins the lists once they have ended.
    // The thread setup comes first because `jobCount()` sizes the lists.
    PassResult gather(LightList& out, int threads, const ProgressScope& display) {
        setupThreads(threads);
        if (!jobLights.allocate(static_cast<size_t>(jobCount()))) return PassResult::outOfMemory;
        display.setTotal(std::ssize(emission));
        run(0, display.callback());
        // The user's stop is tested first, because it ends the jobs too. An abort that remains
        // comes from a list that could not grow.
        if (display.aborted()) return PassResult::stopped;
        if (abortRequested()) return PassResult::outOfMemory;

        for (const LightList& lights : jobLights) {
            if (!out.appendAll(lights)) return PassResult::outOfMemory;
        }
        return PassResult::done;
    }

    void doParallelJob(Job& job) override {
        constexpr int64_t cellsPerAbortCheck = 4096;
        // Jobs take cells in turn: of four jobs, job 1 takes cells 1, 5, 9 and so on. Bright
        // regions are thus shared out, and no list needs a lock.
        for (int64_t cell = job.index, done = 0; cell < std::ssize(emission); cell += jobCount(), ++done) {
            if (done % cellsPerAbortCheck == 0) {
                if (checkAbort()) return;
                // The jobs advance through the grid at a similar pace, so the position of job 0
                // stands for them all.
                if (job.index == 0) progress.set(saturateToInt(static_cast<double>(cell)));
            }
            if (threshold < emission[cell].sum() && !jobLights[job.index].append(lightOf(cell)))
                return requestAbort();
        }
    }

    const char* getName() const override { return "MTGatherLights"; }

private:
    static constexpr float sizePerEdgeSum = 0.21346667f;

    // The light sits at the reduced cell's low corner, taken back to full grid units: cell (2, 0,
    // 1) at scale 8 gives (16, 0, 8), which is then moved to world space.
    FireLightProps lightOf(int64_t cell) const {
        const Vector corner = reduced.res.cellAt(cell).toVector() * reduced.scale;
        return {emission[cell] * reduced.scale, gridToWorld.transformPoint(corner), lightSize};
    }

    const ReducedGrid& reduced;
    const std::span<const Color> emission;
    // `lightSize` is computed from this transform, so it must be declared after it.
    const Transform gridToWorld;
    const float lightSize;
    const float threshold;
    OwnedArray<LightList> jobLights;
};

PassResult findLights(const VolumeShader& shader, const ReducedGrid& reduced, LightList& lights, int threads,
                      ProgressScope& progress) {
    ZeroedArray<Color, int64_t> emission;
    if (!emission.setExactSize(reduced.res.cellCount())) return PassResult::outOfMemory;
    downsampleEmission(shader, reduced, emission, 0.0f, 1.0f, threads, progress.callback());
    // After a stop the emission may be incomplete, so no lights are made from it.
    if (progress.aborted()) return PassResult::stopped;

    progress.nextStage("Calculating additional lights, pass 2");
    return MTGatherLights(shader, reduced, emission).gather(lights, threads, progress);
}

[[nodiscard]] bool keepBrightest(LightSort& lights, int maxLights, LightList& out) {
    // The sort would manage without scratch room, but in quadratic time.
    LightList scratch;
    if (!scratch.reserveExact(lights.count())) return false;
    lights.sort(0, 0, scratch.data());
    scratch.clear();
    // The cut is only right after the sort. A limit of 0 or less keeps all lights.
    if (maxLights > 0) lights.truncate(maxLights);
    return out.assign(lights);
}

PassResult createLights(VolumeShader& shader, int maxLights, LightList& out, int threads) {
    const auto reduced = ReducedGrid::of(shader.resolution, shader.params.gridReductionInv * cellsPerLight);
    if (!shader.flags.has(ShaderFlag::gridSetUp) || !reduced) return PassResult::skipped;

    ProgressScope progress(shader, "Calculating additional lights, pass 1");
    LightSort lights;
    const PassResult found = findLights(shader, *reduced, lights, threads, progress);
    if (found != PassResult::done) return found;
    if (!keepBrightest(lights, maxLights, out)) return PassResult::outOfMemory;
    logMessage("Additional lights created: %d\n", out.count());
    // A stop this late is still reported, although `out` is filled by now; the caller then
    // discards the list.
    return progress.aborted() ? PassResult::stopped : PassResult::done;
}

} // namespace

bool VolumeShader::createAdditionalLights(int maxLights, ZorArray<FireLightProps>& out, int threads) {
    LightList lights;
    const PassResult result = createLights(*this, maxLights, lights, threads);
    // A stopped pass leaves the caller's lights as they were. A skipped one swaps in an empty
    // list, so that lights from an earlier call do not linger.
    if (result != PassResult::stopped) out.swap(lights);
    return reportPass(result, "the additional lights");
}
