/*
 * Times marching 4,000 rays through a 64³ volume of smoke against a bare loop that takes trilinear
 * samples of the opacity channel and multiplies up the transparency. Both sides share one static
 * volume and the same rays, which stop short of the last cell so that the bare loop can do without
 * border checks.
 */
#include "bench/comparison.h"
#include "tests/support/random.h"
#include "tests/support/volumes.h"

namespace {

constexpr int side = 64;
constexpr float step = 0.8f;

/// Smoke in every cell, so that each step is handed back as a layer.
test::Volume& smoke() {
    static test::Volume volume(
        Vec3i(side), [](const Vector& p) { return 0.03f + 0.02f * std::sin(0.3f * (p.x + p.y * p.z)); });
    volume.params.rendStep = step;
    return volume;
}

/// From one x face to the other, and clear of all the borders.
const std::vector<GridRay> rays = [] {
    test::Random random;
    std::vector<GridRay> made;
    for (int i = 0; i < 4000; ++i) {
        Vector from = random.point(0.5f, side - 1.5f);
        Vector to = random.point(0.5f, side - 1.5f);
        from.x = 0.0f;
        // At 62.5 a sample lies in cell 62, whose upper neighbour is 63, the last index.
        to.x = side - 1.5f;
        made.emplace_back(from, normalize(to - from), 0.0f, length(to - from));
    }
    return made;
}();

// Needs coordinates from 0 to below 63: the cast would round negative ones up, and the corners one
// further along each axis are read too.
float trilinear(const float* cells, const Vector& p) {
    const Vec3i cell(static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(p.z));
    const Vector f = p - cell.toVector();
    const float* const corner = cells + Vec3i(side).indexOf(cell);
    const auto row = [&](int at) { return mix(corner[at], corner[at + 1], f.x); };
    const auto layer = [&](int at) { return mix(row(at), row(at + side), f.y); };
    return mix(layer(0), layer(side * side), f.z);
}

void marchRays(benchmark::State& state) {
    test::Volume& volume = smoke();
    test::Lamp lamp;
    for (auto _ : state)
        for (const GridRay& ray : rays) benchmark::DoNotOptimize(test::march(volume, ray, lamp));
}

void bareLoop(benchmark::State& state) {
    const float* const cells = smoke().channels[ChannelSlot::opacity].data->cells.data();
    const float extinction = smoke().params.smokeExtinction;
    for (auto _ : state) {
        for (const GridRay& ray : rays) {
            // Spaces the samples 0.8 apart along x, so slanted rays take longer steps. A ray
            // covers 62.5 in x and gets 62.5 / 0.8, or 78, samples.
            const float dt = step / ray.direction.x;
            float transparency = 1.0f;
            for (float t = dt; t <= ray.tMax; t += dt)
                transparency *= std::exp(trilinear(cells, ray.pointAt(t)) * extinction * dt);
            benchmark::DoNotOptimize(transparency);
        }
    }
}

const bench::Comparison marching("march_vs_loop", 6.0, marchRays, bareLoop);

} // namespace
