/*
 * Times a step of a Birth operator over 128³ cells against a plain loop that samples the same
 * temperature channel and draws random numbers. Both sides build their own `HotGrid`, whose
 * constructor has already stepped once, so loading the frame falls outside the timed loops.
 */
#include "bench/comparison.h"
#include "platform/particles/random48.h"
#include "tests/support/particle_scene.h"

namespace {

constexpr Vec3i resolution(128);
constexpr float shareBorn = 0.01f;

/// A Birth operator on a grid that is everywhere near the peak of its temperature curve. The time stands
/// still, so the frame is loaded once.
struct HotGrid : test::ParticleScene {
    HotGrid() {
        standin::TuvoFrame frame(resolution);
        // Runs from 897 at x = 0 to 903.35 at x = 127.
        frame.addGrid(GridChannels::ChT, [](const Vector& cell) { return 897.0f + cell.x / 20; });
        add(birthClass, &addSimulator(frame)).set(u"rate_percent", 100 * shareBorn);
        system.step(0);
    }
};

void birthStep(benchmark::State& state) {
    HotGrid grid;
    for (auto _ : state) {
        grid.system.reset();
        grid.system.step(0);
    }
}

void bareLoop(benchmark::State& state) {
    HotGrid grid;
    FrameLoader* loader = &grid.loader;
    benchmark::DoNotOptimize(loader);
    ZorvaneFrameData* frame = grid.loader.held.front().get();
    TP_Random48 random;
    const auto testCell = [&](const Vector& cell) {
        constexpr int drawsPerBirth = 6;
        float value = 0.0f;
        loader->sampleChannel(frame, &cell.x, GridChannels::ChT, 1, &value);
        // About 1 cell in 100 gets past this, so some 21,000 of the 2,097,152 cells draw six more
        // numbers.
        if (random.drand48() > shareBorn) return;
        for (int draw = 0; draw < drawsPerBirth; ++draw) random.drand48();
    };
    for (auto _ : state)
        for (int z = 0; z < resolution.z; ++z)
            for (int y = 0; y < resolution.y; ++y)
                for (int x = 0; x < resolution.x; ++x) testCell(Vec3i(x, y, z).toVector());
}

const bench::Comparison birth("birth_vs_loop", 1.5, birthStep, bareLoop);

} // namespace
