/*
 * Checks how burning cells become light, either as separate lights or as a map of what the fire
 * casts on the smoke around it. Both work on a grid coarsened by a volumetric reduction, whose
 * cube root is the step in cells, so 512 means blocks of 8 cells a side. The tests set up fire,
 * smoke and placement, run the calculation and compare the result with values worked out by hand.
 * Thread counts may change rounding in the map, but nothing in the downsampling.
 */
#include "tests/support/fires.h"
#include "tests/support/grid_values.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/thread_pool.h"
#include "volume/lighting/downsample.h"

namespace {

using test::uniform;

class FireLighting : public testing::Test {
    test::ThreadPool pool;
};

// A maxLights of 0 sets no limit. The call returns true on failure, and finding no lights is not a
// failure, so an empty vector is a valid answer.
std::vector<FireLightProps> lightsOf(VolumeShader& volume, int maxLights = 0, int threads = 3) {
    ZorArray<FireLightProps> lights;
    EXPECT_FALSE(volume.createAdditionalLights(maxLights, lights, threads));
    return {lights.begin(), lights.end()};
}

Color totalLight(VolumeShader& volume) {
    Color total{};
    for (const FireLightProps& light : lightsOf(volume)) total += light.color;
    return total;
}

test::ScalarField onlyAt(const Vector& cell) {
    return [cell](const Vector& p) { return p == cell ? 0.5f : 0.0f; };
}

TEST_F(FireLighting, LightsStandAtReducedCellsBrightestFirst) {
    const test::LogCapture log;
    test::Volume volume({24, 24, 41});
    volume.setFire(FireOpacityMode::additive, uniform(0.5f), {2, 4, 6});
    volume.place(Transform::scaling({1, 2, 3}).then(Transform::translation({100, 0, 0})));

    const std::vector<FireLightProps> lights = lightsOf(volume);
    // 24 / 8 = 3 along x and y, while 41 / 8 rounds up to 6, so the last, partial layer gets
    // lights too.
    ASSERT_EQ(lights.size(), 3u * 3 * 6);
    EXPECT_TRUE(
        std::ranges::is_sorted(lights, std::greater(), [](const auto& light) { return light.color.sum(); }));
    // A full block holds 512 cells that each emit 0.5 * (2, 4, 6) = (1, 2, 3), and a light carries
    // their sum divided by 64, which is 8 times that colour.
    EXPECT_TRUE(test::isNear(lights[0].color, {8, 16, 24}, 1e-3f));
    EXPECT_NEAR(lights[0].size, 2 * 5.1232f, 1e-4f);
    EXPECT_TRUE(log.contains("Additional lights created: 54\n"));
    EXPECT_EQ(volume.progressTexts.back(), "Calculating additional lights, pass 2");

    EXPECT_EQ(lightsOf(volume, 100).size(), lights.size());
    const std::vector<FireLightProps> brightest = lightsOf(volume, 5);
    ASSERT_EQ(brightest.size(), 5u);
    EXPECT_EQ(brightest[4].color, lights[4].color);

    volume.bind(ChannelSlot::emission, onlyAt({8, 16, 32}));
    ASSERT_EQ(lightsOf(volume).size(), 1u);
    EXPECT_TRUE(test::isNear(lightsOf(volume)[0].position, {108, 32, 96}, 1e-3f));
    volume.params.selfIllumMapMinPow = 6.1f;
    EXPECT_TRUE(lightsOf(volume).empty());
}

TEST_F(FireLighting, LightsCarryTheEmissionThatTheFireModeShows) {
    struct Case {
        FireOpacityMode mode;
        float skipTransp, shown;
    };
    // The hot cell brings 0.5 * 128 / 64 = 1 before the mode weighs it. Smoke of density 2 has an
    // opacity of 1 - 2^-2 = 0.75, which scales the fire in smoke mode, or drops it when skipTransp
    // is higher. In own mode the fire's extinction gives 1 - exp(0.5 * -2). The additive and own
    // cases are not affected by skipTransp.
    for (const auto& [mode, skipTransp, shown] : {Case{FireOpacityMode::additive, 0.9f, 1.0f},
                                                  {FireOpacityMode::smoke, 0.0f, 0.75f},
                                                  {FireOpacityMode::smoke, 0.9f, 0.0f},
                                                  {FireOpacityMode::own, 0.9f, 1.0f - std::exp(-1.0f)}}) {
        test::Volume volume(Vec3i(20), uniform(2.0f));
        volume.setFire(mode, onlyAt({3, 9, 14}), Color(128.0f));
        volume.setFireExtinction(-2.0f);
        volume.params.skipTransp = skipTransp;
        EXPECT_NEAR(totalLight(volume).r, shown, 1e-3f) << static_cast<int>(mode);
    }
}

TEST_F(FireLighting, TheCutterRemovesFireFromTheLights) {
    test::Volume volume(Vec3i(20));
    volume.setFire(
        FireOpacityMode::additive, [](const Vector& p) { return maxComponent(p) < 8 ? 0.5f : 0.0f; },
        Color(128.0f));
    volume.place(Transform::scaling(Vector(2.0f)));
    test::CubeCutter cutter;
    cutter.cut(volume, Transform::scaling(Vector(5.0f)));
    // Each of the 512 burning cells adds 1. At twice the size they stand at 0, 2, 4, 6 and so on,
    // so three along each axis lie within the cutter's 5 and 27 remain. Inverting keeps the other
    // 485.
    EXPECT_NEAR(totalLight(volume).r, 27.0f, 0.01f);
    volume.flags.set(ShaderFlag::invertCutter);
    EXPECT_NEAR(totalLight(volume).r, 512.0f - 27.0f, 0.01f);
}

TEST_F(FireLighting, DownsamplingGivesTheSameBitsOnAnyNumberOfThreads) {
    test::Volume volume({9, 9, 41}, [](const Vector& p) { return 1.0f + std::sin(dot(p, p)); });
    for (const float reduction : {0.3f, 1.0f, 3.0f, 512.0f}) {
        const ReducedGrid reduced = *ReducedGrid::of(volume.resolution, reduction);
        std::vector<float> alone(static_cast<size_t>(reduced.res.cellCount()));
        std::vector<float> shared = alone;
        downsampleExtinction(volume, reduced, alone, 1);
        downsampleExtinction(volume, reduced, shared, 8);
        // Float sums depend on their order, so equality without a tolerance demands that the split
        // among threads never changes how a cell's samples are added.
        EXPECT_TRUE(alone == shared) << reduction;
    }
    EXPECT_EQ(ReducedGrid::of({100, 50, 9}, 512.0f)->res, Vec3i(13, 7, 2));
    EXPECT_EQ(ReducedGrid::of(Vec3i(100), 2.0f)->res, Vec3i(80));
}

TEST_F(FireLighting, AnOpaqueOpacityMapGivesAFiniteExtinction) {
    test::Volume volume({2, 1, 1});
    volume.flags.set(ShaderFlag::opacityFromMap);
    volume.maps[TextureMap::opacity] = [](const Vector& p) { return Color(p.x == 0.0f ? 0.5f : 1.0f); };
    std::array<float, 2> extinction{};
    downsampleExtinction(volume, *ReducedGrid::of(volume.resolution, 1.0f), extinction, 1);
    EXPECT_NEAR(extinction[0], std::log(0.5f), 1e-5f);
    // Full opacity would mean log(0), so the transmittance is held at 1e-6.
    EXPECT_NEAR(extinction[1], std::log(1e-6f), 1e-4f);
}

TEST_F(FireLighting, OneHotCellLightsTheSmokeAroundIt) {
    test::Volume volume(Vec3i(11), uniform(0.1f));
    volume.setFire(FireOpacityMode::additive, onlyAt(Vector(5.0f)), {2, 4, 6});
    volume.place(Transform::scaling({1, 2, 3}));
    const Color source = Color(1, 2, 3) * 10.0f * 0.41011214f;
    const float perCell = std::exp2(-0.1f * 2.0f);

    volume.params.noScatter = Scattering::disabled;
    EXPECT_FALSE(volume.calcSelfIllumMap(1.0f, 10.0f, 2));
    // The cell is four away from the source along y. Half of the source's own cell and four whole
    // ones absorb, hence the power 4.5, and 16 is the distance squared.
    EXPECT_TRUE(test::isNear(test::cellOf(volume.selfIllumMap, {5, 1, 5}),
                             source * std::pow(perCell, 4.5f) / 16, 1e-5f));

    // White smoke lets through 1 / (1 + depth), in straight pieces between whole depths.
    volume.params.noScatter = Scattering::approximate;
    EXPECT_FALSE(volume.calcSelfIllumMap(1.0f, 10.0f, 2));
    // Opacities are added here instead of multiplied: 0.067 for half the source's cell and 4 *
    // 0.129 for the others, about 0.585. That is below 1, so the first straight piece applies,
    // which falls from 1 to 1/2.
    const float depth = 1 - std::sqrt(perCell) + 4 * (1 - perCell);
    EXPECT_TRUE(
        test::isNear(test::cellOf(volume.selfIllumMap, {5, 1, 5}), source * (1 - depth / 2) / 16, 1e-5f));

    // The opacity of a cell, 0.13, is now under the limit. The map still exists, but with black
    // cells.
    volume.params.skipTransp = 0.5f;
    EXPECT_FALSE(volume.calcSelfIllumMap(1.0f, 10.0f, 2));
    EXPECT_TRUE(test::cellsOf(volume.selfIllumMap) == std::vector(11 * 11 * 11, Color{}))
        << "nothing absorbs";

    volume.progressTexts.clear();
    // The source emits 10 + 20 + 30 = 60 over its channels, just under this minimum. The call
    // still succeeds, and the map from before is gone.
    volume.params.selfIllumMapMinPow = 61.0f;
    EXPECT_FALSE(volume.calcSelfIllumMap(1.0f, 10.0f, 2));
    EXPECT_FALSE(volume.selfIllumMap.present) << "a dead fire lights nothing";
    EXPECT_TRUE(volume.progressTexts.empty());
}

TEST_F(FireLighting, TheMapIsTheSameOnOneThreadAndOnEight) {
    test::Volume volume({20, 22, 41});
    test::lightBonfire(volume);
    volume.params.stopTransp = 0.01f;
    EXPECT_FALSE(volume.calcSelfIllumMap(3.0f, 1.0f, 1));
    const std::vector<Color> alone = test::cellsOf(volume.selfIllumMap);
    EXPECT_GT(volume.sampleSelfIllumination({10, 11, 26}).r, 0.1f);

    EXPECT_FALSE(volume.calcSelfIllumMap(3.0f, 1.0f, 8));
    const std::vector<Color> shared = test::cellsOf(volume.selfIllumMap);
    ASSERT_EQ(shared.size(), alone.size());
    // Light from several threads can reach a cell in a different order and round differently, so a
    // small error relative to the cell's red is allowed.
    for (size_t i = 0; i < alone.size(); ++i)
        ASSERT_TRUE(test::isNear(shared[i], alone[i], alone[i].r * 1e-5f));
}

TEST_F(FireLighting, TheProgressTextCountsTheSources) {
    for (const auto& [cells, count] : {std::pair{499, "499"}, {500, "0.5K"}, {500'000, "0.5M"}}) {
        test::Volume volume({cells, 1, 1});
        volume.setFire(FireOpacityMode::additive, uniform(0.5f), Color(1.0f));
        EXPECT_FALSE(volume.calcSelfIllumMap(1.0f, 1.0f, 1));
        EXPECT_EQ(volume.progressTexts.at(0),
                  std::string("Calculating self-illumination from ") + count + " cells");
    }
}

TEST_F(FireLighting, AnUnusableReductionGivesNoLight) {
    test::Volume volume(Vec3i(12));
    test::lightBonfire(volume);
    // 1e-30 is positive and finite, but a step of its cube root would turn 12 cells into about
    // 1.2e11 on each axis. All five values count as success without light, not as an error.
    for (const float reduction : {0.0f, -1.0f, 1e-30f, INFINITY, NAN}) {
        volume.params.gridReductionInv = reduction;
        EXPECT_TRUE(lightsOf(volume).empty());
        EXPECT_FALSE(volume.calcSelfIllumMap(reduction, 1.0f, 2));
        EXPECT_FALSE(volume.selfIllumMap.present);
    }
}

} // namespace
