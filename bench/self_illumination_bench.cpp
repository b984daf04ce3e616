// How the self-illumination map scales with threads, and what its walk saves over a march for every ray.
#include "bench/comparison.h"
#include "grid/cell_range.h"
#include "tests/support/fires.h"
#include "tests/support/thread_pool.h"

namespace {

/// A small fire in a ball of smoke that fills the grid.
struct Scene : test::Volume {
    Scene() : test::Volume(Vec3i(64)) {
        test::lightBonfire(*this);
        bind(ChannelSlot::emission, test::blob(resolution.toVector() * 0.45f, 3.5f));
    }
};

bench::Timed buildMap(int threads) {
    return [=](benchmark::State& state) {
        const test::ThreadPool pool;
        Scene volume;
        for (auto _ : state) volume.calcSelfIllumMap(1.0f, 1.0f, threads);
    };
}

/// Steps a cell at a time through the nearest cells.
float depthBetween(const GridChannelData<float>& smoke, const Vector& from, const Vector& to) {
    // One step per cell along the longest axis: from (2, 3, 4) to (6, 5, 4) gives 4 steps of (1,
    // 0.5, 0). The two cells must differ, or the next line divides by zero.
    const int steps = static_cast<int>(maxComponent(absEach(to - from)));
    const Vector step = (to - from) / static_cast<float>(steps);
    float depth = 0.0f;
    // Starting at the cell's centre makes the cut to int pick the nearest cell. The step comes
    // before the lookup, so the source's own smoke is left out and the target's is counted.
    Vector p = from + Vector(0.5f);
    for (int i = 0; i < steps; ++i) {
        p += step;
        depth += smoke.cells[smoke.res.indexOf({int(p.x), int(p.y), int(p.z)})];
    }
    // Each sample stands for the length of one step, about 1.118 cells in the example above.
    return depth * length(step);
}

void marchEveryPair(benchmark::State& state) {
    const Scene volume;
    const GridChannelData<float>& smoke = *volume.channels[ChannelSlot::opacity].data;
    const GridChannelData<float>& heat = *volume.channels[ChannelSlot::emission].data;
    std::vector<Color> map(static_cast<size_t>(smoke.cells.count()));
    const auto lightFrom = [&](int64_t source, const Vec3i& from) {
        if (heat.cells[source] == 0.0f) return;
        const Color color = volume.emissionColorTable[rampIndex(heat.cells[source])];
        forEachCell(smoke.res, 0, std::ssize(map), [&](int64_t cell, const Vec3i& to) {
            // Skipping the source also keeps the distance from being zero, both here and in
            // depthBetween.
            if (cell == source || smoke.cells[cell] == 0.0f) return;
            const float depth = depthBetween(smoke, from.toVector(), to.toVector());
            // Light halves for each unit of depth and falls with the squared distance: depth 1
            // over a distance of 2 leaves 0.5 / 4 = 1/8.
            map[cell] += color * (std::exp2(-depth) / lengthSqr((to - from).toVector()));
        });
    };
    for (auto _ : state) {
        forEachCell(smoke.res, 0, std::ssize(map), lightFrom);
        benchmark::DoNotOptimize(map.data());
    }
}

const bench::Comparison threadsRow("selfillum_8_vs_1", 0.25, buildMap(8), buildMap(1));
const bench::Comparison marchRow("selfillum_vs_ray_per_pair", 1.0, buildMap(1), marchEveryPair);

} // namespace
