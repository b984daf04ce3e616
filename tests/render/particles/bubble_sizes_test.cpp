/*
 * Checks `optimizeSizes`, which removes spheres that lie wholly inside others and shrinks the rest
 * towards the walls they share with overlapping neighbours. A model that goes through every pair
 * gives the expected radii for a random foam, and small scenes worked out by hand cover the
 * limits. Each test first collects a foam into `scene`, because the sizes are changed in place in
 * those records.
 */
#include "tests/support/near.h"
#include "tests/support/particle_reader.h"
#include "tests/support/random.h"
#include "tests/support/recording_progress.h"
#include "tests/support/thread_pool.h"

#include <map>

namespace {

using test::MemoryParticleReader;
using test::ParticleBuilder;

/// The new radii by particle number, from every pair and in double precision.
std::map<int, double> optimizeByBruteForce(const MemoryParticleReader& foam) {
    const int count = static_cast<int>(foam.sizes.size());
    const auto distance = [&](int i, int j) { return double{length(foam.positions[i] - foam.positions[j])}; };
    std::map<int, double> radii;
    for (int j = 0; j < count; ++j) {
        bool enclosed = false;
        for (int i = 0; i < count; ++i) enclosed |= i != j && distance(i, j) + foam.sizes[j] <= foam.sizes[i];
        if (!enclosed) radii[j] = foam.sizes[j];
    }

    std::vector<double> weights(count), sums(count);
    const auto pull = [&](int i, double target, double weight) {
        weights[i] += weight, sums[i] += target * weight;
    };
    for (const auto& [i, large] : radii) {
        pull(i, large, sqr(large));
        for (const auto& [j, small] : radii) {
            const double d = distance(i, j);
            // Pairs of equal radius are passed over here as well, so the model fits foam whose
            // radii differ.
            if (small >= large || d > 1.2 * large || d > large + small) continue;
            // The distance from the larger centre to the plane where the two surfaces meet: radii
            // 1 and 0.5 at distance 1 give 0.875. The circle's squared radius, 1 - 0.875^2 =
            // 0.234, is the weight on both sides. Enclosed spheres are gone by now, so `d` is
            // above 0.
            const double toWall = (sqr(d) + sqr(large) - sqr(small)) / (2 * d);
            pull(i, toWall, sqr(large) - sqr(toWall));
            pull(j, d - toWall, sqr(large) - sqr(toWall));
        }
    }
    for (auto& [i, radius] : radii) {
        // A sphere alone weighs its radius squared and keeps its size. It starts to yield above 9
        // times that weight and yields fully at 18 times. The radii change only after all pairs
        // were read, so the order of the pairs does not matter.
        const double share = std::clamp(weights[i] / (9 * sqr(radius)) - 1, 0.0, 1.0);
        radius = std::max(std::lerp(radius, sums[i] / weights[i], share), 0.0);
    }
    return radii;
}

class BubbleSizes : public testing::Test {
protected:
    test::ThreadPool pool;
    ParticleBuilder scene{ParticleMode::bubbles};
};

TEST_F(BubbleSizes, RandomFoamMatchesEveryPairTakenInTurn) {
    test::Random random;
    MemoryParticleReader foam(random.points(1000));
    for (float& size : foam.sizes) size = random.uniform(0.04f, 0.14f);
    // The velocity carries the particle's number, by which a sphere is found again after others
    // were removed.
    for (int i = 0; i < 1000; ++i) foam.velocities.push_back(Vector(static_cast<float>(i)));
    scene.shader.params.motionBlurOn = true;
    scene.collect(foam);
    ASSERT_TRUE(scene.displacementOffsets.assign(scene.velocities));
    test::RecordingProgress progress;
    scene.optimizeSizes(&progress);

    const std::map<int, double> expected = optimizeByBruteForce(foam);
    ASSERT_EQ(scene.spheres.count(), std::ssize(expected));
    EXPECT_EQ(progress.getTotal(), 1000 + scene.spheres.count());
    int changed = 0;
    for (int i = 0; i < scene.spheres.count(); ++i) {
        const SphereRecord& sphere = scene.spheres[i];
        const int number = static_cast<int>(scene.velocities[i].x);
        ASSERT_EQ(sphere.position, foam.positions[number]);
        ASSERT_EQ(scene.displacementOffsets[i], scene.velocities[i]);
        ASSERT_NEAR(sphere.radius, expected.at(number), 1e-5);
        ASSERT_EQ(sphere.radiusSq, sqr(sphere.radius));
        ASSERT_EQ(sphere.weight, foam.sizes[number]);
        changed += sphere.radius != foam.sizes[number];
    }
    EXPECT_GT(changed, 20);
    EXPECT_LT(scene.spheres.count(), 950);
}

TEST_F(BubbleSizes, OnlyTheMiddleOfACloseCrowdYields) {
    std::vector<Vector> positions = {Vector{}};
    // Picks the 12 edge middles of a 3 x 3 x 3 cube and puts them at distance 1 from the centre.
    for (int i = 0; i < 27; ++i)
        if (const Vector cell = Vec3i(3).cellAt(i).toVector() - Vector(1.0f); lengthSqr(cell) == 2.0f)
            positions.push_back(normalize(cell));
    MemoryParticleReader foam(positions);
    scene.collect(foam);
    scene.optimizeSizes(nullptr);
    ASSERT_EQ(scene.spheres.count(), 13);
    // Twelve walls at 0.5 weigh 0.75 each, which makes 1 + 9 = 10 in all. The share is 10 / 9 - 1
    // = 1/9 and the mean target 5.5 / 10, so the radius falls by 0.45 / 9 to 0.95. An outer sphere
    // has just five neighbours within 1.2 and stays below 9.
    for (int i = 0; i < 13; ++i) EXPECT_NEAR(scene.spheres[i].radius, i == 0 ? 0.95f : 1.0f, 1e-5f);
}

TEST_F(BubbleSizes, RemovesTheLaterTwinAndASphereThatTouchesFromInside) {
    MemoryParticleReader foam({{0, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}, {0.75f, 0, 0}});
    foam.sizes = {1, 1, 0.5f, 0.5f};
    scene.collect(foam);
    // Marks the later twin, so that the weight shows which of the two stayed.
    scene.spheres[1].weight = 7.0f;
    scene.optimizeSizes(nullptr);
    ASSERT_EQ(scene.spheres.count(), 2);
    EXPECT_EQ(scene.spheres[0].weight, 1.0f);
    EXPECT_EQ(scene.spheres[1].position.x, 0.75f);
}

TEST_F(BubbleSizes, ASphereCutFromAllSidesKeepsAPositiveRadius) {
    test::Random random;
    MemoryParticleReader foam({Vector{}}, 0.1f);
    for (int i = 0; i < 40; ++i) {
        foam.positions.push_back(random.direction() * 0.97f);
        foam.sizes.push_back(1.0f);
    }
    scene.collect(foam);
    scene.optimizeSizes(nullptr);
    // Every wall lies about 0.025 behind the small sphere's centre, so the target is negative and
    // the radius ends at this floor, still above 0.
    EXPECT_EQ(scene.spheres[0].radius, 1e-18f);
}

TEST_F(BubbleSizes, AnAbortRemovesNothing) {
    MemoryParticleReader foam({Vector{}, Vector{}});
    scene.collect(foam);
    test::RecordingProgress progress;
    progress.aborted = 1;
    scene.optimizeSizes(&progress);
    EXPECT_EQ(scene.spheres.count(), 2);
    EXPECT_FALSE(scene.abortRequested());
}

} // namespace
