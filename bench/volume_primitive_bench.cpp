/*
 * Compares rays that the renderer traces through a volume with a bare march through the same grid.
 * Both benchmarks take the volume and its 2000 rays from the one scene that fire() builds on first
 * use.
 */
#include "bench/comparison.h"
#include "tests/support/random.h"
#include "tests/support/rendered_volume.h"

namespace {

constexpr int side = 64;

/// Thin, unlit fire in every cell, so that each step is a layer and no ray is blocked.
struct Fire {
    Fire() {
        volume.flags.clear(ShaderFlag::diffuse);
        volume.setFire(
            FireOpacityMode::smoke, [](const Vector& p) { return p.z / side; }, Color(1.0f));
        test::Random random;
        for (int i = 0; i < 2000; ++i) {
            // Starts 64 cells from the centre, while the cube's corners are only about 55.4 away,
            // so each ray begins outside and is aimed at a point inside.
            const Vector from = Vector(side / 2) + random.direction() * side;
            rays.push_back({from, normalize(random.point(8.0f, side - 8.0f) - from)});
        }
    }

    // Declared before the volume, whose constructor takes it, and so also destroyed after it.
    standin::Renderer renderer;
    test::RenderedVolume volume{
        renderer, [](const Vector& p) { return 0.3f + 0.2f * std::sin(0.3f * (p.x + p.y * p.z)); },
        Vec3i(side)};
    std::vector<RuxUtils::Ray> rays;
};

Fire& fire() {
    static Fire made;
    return made;
}

void traceLayers(benchmark::State& state) {
    Fire& scene = fire();
    for (auto _ : state)
        for (const RuxUtils::Ray& ray : scene.rays) benchmark::DoNotOptimize(scene.renderer.trace(ray).color);
}

void bareMarch(benchmark::State& state) {
    Fire& scene = fire();
    test::Lamp lamp;
    for (auto _ : state) {
        for (const RuxUtils::Ray& ray : scene.rays) {
            GridRay line(ray.origin, ray.direction, 0.0f, largeFloat);
            line.clipTo(scene.volume.gridBox);
            benchmark::DoNotOptimize(test::march(scene.volume, line, lamp));
        }
    }
}

const bench::Comparison layers("layers_vs_march", 4.0, traceLayers, bareMarch);

} // namespace
