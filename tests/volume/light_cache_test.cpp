/*
 * Checks the cache that lights a volume's cells when a lookup first needs them and interpolates
 * between them. A test lamp supplies light as a function of position, counts its calls and shows
 * the ray state and sample index that the cache sets for a cell. The fixture allocates the cache
 * before each test, so each begins with unlit cells.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"
#include "tests/support/volumes.h"
#include "volume/lighting/cell_lighting.h"

#include <thread>

using test::isNear;

namespace {

Color linearLight(const Vector& p) {
    return {1.0f + p.x, 2.0f * p.y, p.x + p.z};
}

class LightCache : public testing::Test {
protected:
    LightCache() { EXPECT_TRUE(allocate()); }

    bool allocate() { return volume.lightCache->allocateGridLightCache(volume, volume.resolution); }
    Color lightAt(const Vector& p) { return volume.lightCache->getLight(volume, p, lamp); }

    test::Volume volume{{5, 7, 9}, test::uniform(1.0f)};
    test::Lamp lamp{linearLight};
};

TEST(Illuminator, RandomNumbersAndCellSeedsAreFixed) {
    EXPECT_NEAR(test::Lamp().getRandom(), 0.79853f, 1e-5f);
    EXPECT_EQ(cellSeed(0), 642698348u);
    EXPECT_EQ(cellSeed(1), 3332895033u);
    EXPECT_EQ(cellSeed(1000), 55050917u);
}

TEST_F(LightCache, ReproducesLinearLightAndLightsEachCellOnce) {
    test::Random random;
    for (const float subRed : {0.0f, 0.6f, 0.999f, NAN}) {
        volume.params.subRed = subRed;
        volume.lightCache->reset();
        lamp.calls = 0;
        for (int i = 0; i < 3000; ++i) {
            const Vector p = random.point(-1.5f, 9.0f);
            // Interpolating between cells reproduces a linear function up to rounding. Points
            // outside the grid get the light of the nearest point on its border.
            ASSERT_TRUE(isNear(lightAt(p), linearLight(minEach(maxEach(p, {}), {4, 6, 8})), 1e-4f));
        }
        // Allocating again at the same size keeps the lit cells, so the count stays at one call
        // per cell.
        ASSERT_TRUE(allocate());
        lightAt(Vector(2.5f));
        EXPECT_EQ(lamp.calls, 5 * 7 * 9);
    }
}

TEST_F(LightCache, LightsACellWithItsOwnStateAndRestoresTheRays) {
    lamp.rayState = RayState::coarse;
    lamp.sampleIndex = 42;
    lamp.light = [&](const Vector&) {
        EXPECT_EQ(lamp.rayState.bits(), 0x107u);
        // The point at 100 is clamped to the last cell, index 314. The seed follows from that
        // index alone, not from the 42 set above.
        EXPECT_EQ(static_cast<uint32_t>(lamp.sampleIndex), cellSeed(5 * 7 * 9 - 1));
        return Color(1.0f);
    };
    lightAt(Vector(100.0f));
    EXPECT_EQ(lamp.calls, 1);
    EXPECT_EQ(lamp.rayState, RayState::coarse);
    EXPECT_EQ(lamp.sampleIndex, 42);
}

TEST_F(LightCache, LightsPointsNextToABlindingCellDirectly) {
    lamp.light = [](const Vector& p) { return Color(p == Vector(2.0f) ? 1e21f : sqr(p.x)); };
    // Cell (2, 2, 2) is a corner of the first two lookups, which therefore return x squared
    // exactly. Between cells 0 and 1 the cache still interpolates: 0.5, not 0.25.
    EXPECT_EQ(lightAt(Vector(1.5f)), Color(2.25f));
    EXPECT_EQ(lightAt(Vector(2.5f)), Color(6.25f));
    EXPECT_EQ(lightAt(Vector(0.5f)), Color(0.5f));
    EXPECT_FALSE(lamp.rayState.any());
}

TEST_F(LightCache, SmokeGetsTheSameLightWithCellsWithoutThemAndWithoutACache) {
    volume.params.gridSelfShadow = true;
    volume.selfIllumRes = Vec3i(2);
    volume.selfIllumScale = 8.0f;
    ASSERT_TRUE(volume.selfIllumMap.allocate(Vec3i(2)));
    std::ranges::fill(volume.selfIllumMap.data->cells, Color(10.0f));
    const auto expectLit = [&] {
        Color color(1.0f);
        // The lamp gives (2.5, 3, 3) at this point and the map 10. Half of their sum is added to
        // the 1 already there: 1 + 0.5 * 12.5 = 7.25 in red.
        volume.scatterSample(true, Vector(1.5f), lamp, {}, Color(0.5f), color);
        EXPECT_TRUE(isNear(color, Color(7.25f, 7.5f, 7.5f), 1e-5f));
    };
    expectLit();

    const test::LogCapture log;
    volume.lightCache.reset(volume.createGridLightCache());
    {
        // The cache object was created before the fault, so here it exists without cells. Further
        // down the object itself cannot be created.
        const test::HeapFault fault(0);
        EXPECT_FALSE(allocate());
    }
    EXPECT_TRUE(log.contains("Not enough memory for the Volume Light Cache! Requested 315\n"));
    expectLit();

    const test::HeapFault fault(0);
    volume.lightCache.reset(volume.createGridLightCache());
    EXPECT_FALSE(volume.lightCache);
    expectLit();
}

TEST_F(LightCache, ThreadsThatFillItTogetherAllSeeWhatOneThreadSees) {
    // Each call has its own lamp but looks at the same points. The light depends on the sample
    // index, so a cell lit with a thread's own index instead of the cell's seed would show up as a
    // difference.
    const auto lookAround = [&] {
        test::Lamp noisy;
        noisy.light = [&](const Vector& p) {
            return linearLight(p) * static_cast<float>(noisy.sampleIndex & 0xff);
        };
        test::Random random;
        std::vector<Color> lights(2000);
        for (Color& light : lights)
            light = volume.lightCache->getLight(volume, random.point(0.0f, 8.0f), noisy);
        return lights;
    };
    const std::vector<Color> alone = lookAround();
    volume.lightCache->reset();
    std::vector<std::jthread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { EXPECT_TRUE(lookAround() == alone); });
}

} // namespace
