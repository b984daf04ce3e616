/*
 * Checks how points along a ray are gathered into clusters, how much of the pixel they cover and
 * how they are lit, with and without the light cache. The fixture's `layers` marches a ray cluster
 * by cluster, while `see` returns the composited result. The lamp supplies the pixel cone that
 * decides which points a ray meets, and records the light queries. Cached light belongs to the
 * particles and not to the lamp, so a second lamp shows what was remembered.
 */
#include "cache/frame/frame_data.h"
#include "tests/render/particles/shading_fixture.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"

namespace {

using test::isNear;
using test::Layer;
using test::lieAt;
using test::ParticleLamp;
using test::ShadedParticles;

constexpr ParticleMode points = ParticleMode::points;
constexpr Color lampColour = ParticleLamp::brightness;

TEST(PointShading, EachPointTakesItsShareOfThePixel) {
    ParticleLamp lamp;
    // The points are out of depth order, and the last two miss the ray: they lie 1.01 and 1.41
    // from it, beyond the cone's width of 1.
    ShadedParticles row(points,
                        {{{5, 0, 0}}, {{-5, 0, 0}, 3.0f}, {{0, 0, 0}}, {{0, 1.01f, 0}}, {{0, -1, -1}}});
    EXPECT_TRUE(lieAt(row.layers(lamp), {-5, 0, 5}));
    row.params.difMul = 0.5f;
    const Layer seen = row.see(lamp);
    // A point covers (size / width) squared of the pixel, at most 1, times an alpha of 0.5. Size 3
    // therefore counts like size 1, and three layers give 1 - 0.5 * 0.5 * 0.5 = 0.875.
    EXPECT_TRUE(isNear(seen.opacity, Color(0.875f), 1e-6f));
    EXPECT_TRUE(isNear(seen.colour, lampColour * 0.4375f, 1e-6f));

    // Half the width covers a quarter of the pixel: 0.25 * 0.5 = 0.125.
    EXPECT_EQ(ShadedParticles(points, {{{0, 0, 0}, 0.5f}}).layers(lamp).at(0).opacity, Color(0.125f));
    EXPECT_TRUE(ShadedParticles(points, {}).layers(lamp).empty());
}

TEST(PointShading, NearPointsAreOneLayerLitAtTheirMean) {
    ShadedParticles cloud(points, {{{0, 0.5f, 0}}, {{1.5f, 0, 0.5f}}, {{6, 0, 0}}});
    ParticleLamp lamp;
    const std::vector<Layer> layers = cloud.layers(lamp);
    // A cluster starts at its first point and reaches two cone widths further, here from x = 0 to
    // 2. Its layer lies at its last point, 1.5.
    EXPECT_TRUE(lieAt(layers, {1.5f, 6}));
    EXPECT_EQ(layers.at(0).opacity, Color(0.75f));
    EXPECT_EQ(lamp.queries.at(0).point, Vector(0.75f, 0.25f, 0.25f));
}

TEST(PointShading, APointAtTheVeryEndOfAClusterJoinsIt) {
    // The cluster ends at 10 + 2 * 0.3, which as a float is rounded up to the second point's distance.
    ShadedParticles pair(points, {{{0, 0, 0}}, {{0.6f, 0, 0}}});
    ParticleLamp lamp;
    lamp.pixelCone.constantWidth = 0.3f;
    EXPECT_EQ(pair.layers(lamp).at(0).opacity, Color(0.75f));
}

TEST(PointShading, TheConeFollowsThePixelAndAShadowIsACylinder) {
    ShadedParticles dot(points, {{{10, 0, 0}, 0.001f}});
    dot.ptAlpha = 1.0f;
    dot.ptSize = 2.0f;
    dot.ptShadStren = 3.0f;
    ParticleLamp lamp;
    lamp.pixelCone.constantWidth = 0.0f;
    lamp.pixelCone.widthPerDepth = 0.01f;
    lamp.pixelCone.position = {-15, 0, 0};
    // Inverts the coverage rule: with alpha 1 the opacity is (0.001 / radius) squared. The point
    // is tiny so that the coverage stays below its limit of 1.
    const auto radius = [&](bool shading) {
        return 0.001f / std::sqrt(dot.layers(lamp, dot.segmentAt(0, shading)).at(0).opacity.r);
    };
    // The ray starts 5 units from the cone's apex, where the width is 5 * 0.01 = 0.05. Over the 20
    // units to the point it grows by 0.01 * ptSize per unit, giving 0.45.
    EXPECT_NEAR(radius(true), 0.05f + 20 * 0.02f, 0.005f);
    // A shadow ray keeps its starting width, scaled by ptShadStren and 0.4: 0.06 all along.
    EXPECT_NEAR(radius(false), 0.05f * 3 * 0.4f, 1e-4f);
    lamp.rayState = RayState::reducedShading;
    EXPECT_NEAR(radius(true), 0.05f * 3 * 0.4f, 1e-4f);
    dot.depthMode = false;
    // Without depth mode the width is taken at the point, 25 units from the apex: 0.25 * 3 * 0.4 =
    // 0.3.
    EXPECT_NEAR(radius(false), 0.25f * 3 * 0.4f, 0.002f);
}

TEST(PointShading, GiRaysSeeOnlyRayTracedScattering) {
    ShadedParticles dot(points, {{{0, 0, 0}}});
    dot.ptAlpha = 1.0f;
    ParticleLamp lamp;
    lamp.rayState = RayState::globalIllumination;
    EXPECT_TRUE(dot.layers(lamp).empty());
    dot.params.noScatter = Scattering::rayTraced;
    EXPECT_EQ(dot.layers(lamp).at(0).colour, lampColour);
}

TEST(PointShading, TheColourMapMovesWithTheLiquid) {
    VolumeShaderRuxo liquid;
    const Transform toGrid = Transform::translation({5, 0, 0});
    liquid.setTransforms(toGrid, toGrid, toGrid);
    const auto frame = std::make_unique<ZorvaneFrameData>();
    ShadedParticles dot(points, {{{1, 0, 0}}});
    dot.core().flags = ParticleFlag::colorMap;
    ParticleLamp lamp;
    EXPECT_EQ(dot.layers(lamp).at(0).colour, Color(2, 1, 1) * lampColour * 0.5f);
    dot.liquidShader = &liquid;
    dot.liquidFrame = frame.get();
    // The fixture's texture returns the map's number and two x coordinates. The liquid's transform
    // moves both from 1 to 6.
    EXPECT_EQ(dot.layers(lamp).at(0).colour, Color(2, 6, 6) * lampColour * 0.5f);
}

TEST(PointShading, FillsTheRenderChannels) {
    struct Camera : ParticleLamp {
        void getCameraFrames(Vector& dOdx, Vector& dOdy, Vector&, Vector&) override {
            dOdx = {0, 0.5f, 0};
            dOdy = {0, 0, 0.5f};
        }
    } lamp;
    lamp.channelRequests = bitOf(OutputChannel::count) - 1;
    ShadedParticles pair(points, {{{0, 0, 0}}, {{0.5f, 0, 0}, std::sqrt(0.5f)}});
    ASSERT_TRUE(pair.velocities.append({0, 3, 0}) && pair.velocities.append({0, 9, 0}));
    ASSERT_TRUE(pair.scalars.append(3) && pair.scalars.append(6));
    pair.params.simpleColor = {1, 0.5f, 0};
    RaySegment segment = pair.segmentAt(0);
    ASSERT_TRUE(pair.marchRay(segment, lamp, 0, true, nullptr));

    // The shares are 1 and 0.5, so at alpha 0.5 the opacities are 0.5 and 0.25, and 1 - 0.5 * 0.75
    // = 0.625.
    constexpr float weight = 0.625f;
    // Values are averaged by share: the scalar is (3 * 1 + 6 * 0.5) / 1.5 = 4, the velocity 5,
    // which is 10 pixels at 0.5 per pixel. Raw lighting is zero in blue, where the diffuse colour
    // is zero.
    const std::pair<OutputChannel, Color> expected[] = {
        {OutputChannel::diffuse, {1, 0.5f, 0}},       {OutputChannel::totalLighting, {2, 1.5f, 0}},
        {OutputChannel::lighting, {2, 1.5f, 0}},      {OutputChannel::rawLighting, {2, 3, 0}},
        {OutputChannel::particleScalar, Color(4.0f)}, {OutputChannel::velocity, {10, 0, 0}}};
    for (const auto& [channel, value] : expected)
        EXPECT_TRUE(isNear(lamp.channelValue[channel], value * weight, 1e-5f)) << static_cast<int>(channel);

    pair.ptAlpha = 0.0f;
    segment = pair.segmentAt(0);
    ASSERT_TRUE(pair.marchRay(segment, lamp, 0, true, nullptr));
    // A layer of no opacity must still overwrite the values left by the march before it.
    for (const Color& value : lamp.channelValue) EXPECT_EQ(value, Color{});
}

TEST(PointLightCache, LightsAClusterOnceThroughADarkFilter) {
    ShadedParticles cloud(points, {{{0, 0, 0}}, {{0.5f, 0, 0}}, {{6, 0, 0}}}, true);
    cloud.params.subRed = 1.0f;
    ParticleLamp first, second;
    // The renderer drops the light at the far point when it is asked too faintly.
    first.light = [](const ParticleLamp::Query& query) {
        return query.point.x > 3 && query.filter.r < 1 ? Color{} : lampColour;
    };
    EXPECT_TRUE(isNear(cloud.see(first).colour, lampColour * 0.875f, 1e-5f));
    // One query serves the cluster. The far point takes two, since its answer through the dark
    // filter is black and it is asked again through a full one.
    ASSERT_EQ(first.queries.size(), 3u);
    EXPECT_EQ(first.queries[0].filter, Color(0.01f));

    Color again{};
    EXPECT_EQ(test::countAllocations([&] { again = cloud.see(second).colour; }), 0);
    EXPECT_TRUE(isNear(again, lampColour * 0.875f, 1e-5f));
    EXPECT_TRUE(second.queries.empty());
}

TEST(PointLightCache, WithoutMemoryEveryRayComputesItsLight) {
    ShadedParticles dot(points, {{{0, 0, 0}}}, true);
    ParticleLamp lamp;
    // Set up after the point and the lamp, so that their own construction is not hit.
    const test::HeapFault fault(0, test::HeapFault::allOthers);
    for (int ray = 0; ray < 2; ++ray) EXPECT_EQ(dot.layers(lamp).at(0).colour, lampColour * 0.5f);
    EXPECT_EQ(lamp.queries.size(), 2u);
}

TEST(ParticleShaderRuxo, LogsWhatItsRaysDid) {
    const test::LogCapture log;
    ShadedParticles pair(points, {{{0, 0, 0}}, {{0.5f, 0.9f, 0}}});
    ParticleLamp lamp;
    pair.layers(lamp);
    pair.layers(lamp, pair.segmentAt(0, false));
    pair.layers(lamp, pair.segmentAt(5, false));
    pair.freeFrameData();
    // The shadow rays come before each slash. The one that hits takes two steps and the one that
    // misses takes one, making 3. The narrower shadow cylinder collects one point where the
    // shading ray collects both.
    EXPECT_NE(log.text().find("steps:3/2 collected prt:1/2 cycles:0/0"), std::string::npos) << log.text();
    EXPECT_EQ(pair.getParticleCount(), 0);
}

} // namespace
