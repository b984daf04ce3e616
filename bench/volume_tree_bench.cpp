/*
 * Compares finding the volumes on a ray through the tree with the crowd's own scan. Both go
 * through traceRays, which builds 10,000 scaled, turned and moved volumes before the timing and
 * then hands 100 rays per iteration to the search it was given.
 */
#include "bench/comparison.h"
#include "render/volume/tree/queries.h"
#include "tests/support/random.h"
#include "tests/support/volume_crowd.h"

namespace {

constexpr float sceneSize = 100.0f;

struct Scene : test::VolumeCrowd {
    Scene() {
        test::Random random;
        for (int i = 0; i < 10'000; ++i)
            add(Transform::scaling(random.point(1.0f, 3.0f))
                    .then(Transform::rotation(random.direction(), 1.0f))
                    .then(Transform::translation(random.point(0.0f, sceneSize))));
    }
};

/// Calls `find(scene, origin, direction)` for rays that cross the scene from all sides.
void traceRays(benchmark::State& state, auto find) {
    // The auto parameter makes this a template, so each search gets its own static scene, built at
    // the first call.
    static Scene scene;
    for (auto _ : state) {
        test::Random random;
        for (int i = 0; i < 100; ++i) {
            const Vector direction = random.direction();
            // Backs the origin off by 200 units from a point in the scene, whose diagonal is about
            // 173, so the ray starts outside.
            find(scene, random.point(0.0f, sceneSize) - direction * (2.0f * sceneSize), direction);
        }
    }
}

const bench::Comparison row(
    "tree_vs_scan", 0.05,
    [](benchmark::State& state) {
        traceRays(state, [](Scene& scene, const Vector& origin, const Vector& direction) {
            benchmark::DoNotOptimize(
                QNDVolumeFinder(scene.tree).findVolumesOnRayLarge(origin, direction, 0.0f, largeFloat, 0));
        });
    },
    [](benchmark::State& state) {
        std::vector<VolumeOnRay> found;
        traceRays(state, [&](Scene& scene, const Vector& origin, const Vector& direction) {
            scene.scan(origin, direction, 0.0f, largeFloat, found);
        });
    });

} // namespace
