/*
 * Checks where rays meet the walls of spheres, merged spheres and bubbles, and what those walls
 * reflect, let through and remember. `layers` gives the walls one by one and `see` the composite,
 * while the lamp's records show which light and secondary rays were asked for. With the refractive
 * index of 2 used almost throughout, a wall met head on reflects 1/9, so a sphere crossed through
 * its centre has the opacity 1 - (8/9)(8/9) = 17/81. The later tests cover moving spheres,
 * liquids, random rays and the light caches shared between rays and threads.
 */
#include "render/particles/shading/fresnel.h"
#include "tests/render/particles/shading_fixture.h"
#include "tests/support/frames.h"
#include "tests/support/heap_faults.h"
#include "tests/support/random.h"
#include "tests/support/volumes.h"

#include <thread>

namespace {

using enum ParticleMode;
using test::isNear;
using test::Layer;
using test::lieAt;
using test::ParticleLamp;
using test::ShadedParticles;

constexpr Color lampColour = ParticleLamp::brightness;
const std::vector<ShadedParticles::Particle> oneSphere = {{{0, 0, 0}}};
// Of radius 1, these two share the stretch from -0.5 to 0.5, while those of `apart` leave a gap
// from -1 to 1.
const std::vector<ShadedParticles::Particle> overlapping = {{{-0.5f, 0, 0}}, {{0.5f, 0, 0}}};
const std::vector<ShadedParticles::Particle> apart = {{{-2, 0, 0}}, {{2, 0, 0}}};

TEST(Fresnel, GivesTheTextbookReflectances) {
    EXPECT_NEAR(Fresnel::at(1, 2).reflectance, 1 / 9.0f, 1e-6f);
    EXPECT_NEAR(Fresnel::at(1, 1.5f).reflectance, 0.04f, 1e-6f);
    EXPECT_NEAR(Fresnel::at(std::sqrt(0.5f), 1.5f).reflectance, 0.050240f, 1e-6f);
    // At Brewster's angle one polarisation is not reflected at all. The other reflects ((4 - 1) /
    // (4 + 1)) squared = 0.36, and the mean is 0.18.
    EXPECT_NEAR(Fresnel::at(std::cos(std::atan(2.0f)), 2).reflectance, 0.18f, 1e-6f);
    // The sine is 0.6, and 0.6 / 0.5 = 1.2 exceeds 1, so no refracted direction exists.
    EXPECT_TRUE(Fresnel::at(0.8f, 0.5f).reflectsTotally());
    EXPECT_EQ(Fresnel::at(1, 0).reflectance, 1.0f);
}

TEST(SphereShading, EachModeHasItsOwnWalls) {
    ParticleLamp lamp;
    EXPECT_TRUE(lieAt(ShadedParticles(spheres, apart).layers(lamp), {-3, -1, 1, 3}));
    // Plain spheres keep all four walls. Merged ones replace the two inner walls with one where
    // the deeper sphere changes, and bubbles drop the inner walls altogether.
    EXPECT_TRUE(lieAt(ShadedParticles(spheres, overlapping).layers(lamp), {-1.5f, -0.5f, 0.5f, 1.5f}));
    EXPECT_TRUE(lieAt(ShadedParticles(mergedSpheres, overlapping).layers(lamp), {-1.5f, 0, 1.5f}));
    EXPECT_TRUE(lieAt(ShadedParticles(bubbles, overlapping).layers(lamp), {-1.5f, 1.5f}));

    ShadedParticles merged(mergedSpheres, overlapping), separate(spheres, oneSphere);
    // A ray may start inside a sphere. Walls behind its start are not reported, and the next one
    // ahead is.
    EXPECT_TRUE(lieAt(merged.layers(lamp, merged.segmentAt(0, true, -0.25f)), {0, 1.5f}));
    EXPECT_TRUE(lieAt(separate.layers(lamp, separate.segmentAt(0, true, 0)), {1}));
}

TEST(SphereShading, MergedWallsLieWhereTheDeepestSphereChanges) {
    test::Random random;
    for (const float variation : {0.0f, 0.4f}) {
        std::vector<ShadedParticles::Particle> chain;
        for (int i = 0; i < 8; ++i)
            chain.push_back(
                {{1.3f * i - 5 + 0.1f * random.uniform(), 0, 0}, 1 + variation * random.uniform()});
        ShadedParticles foam(mergedSpheres, chain);
        for (int ray = 0; ray < 100; ++ray) {
            const float y = 0.9f * random.uniform();
            const auto deepestAt = [&](float x) { return foam.findContainingParticle({x, y, 0}); };
            size_t changes = 0;
            // Counts the changes by brute force in steps of 0.001, without the marching code, as a
            // reference for the number of walls.
            for (float x = -8; x < 8; x += 0.001f) changes += deepestAt(x) != deepestAt(x + 0.001f);

            ParticleLamp lamp;
            const std::vector<Layer> walls = foam.layers(lamp, y);
            ASSERT_EQ(walls.size(), changes) << "y " << y;
            // Probing on both sides shows that each wall lies at a change, which the count alone
            // would not.
            for (const Layer& wall : walls) EXPECT_NE(deepestAt(wall.t - 1e-3f), deepestAt(wall.t + 1e-3f));
        }
    }
}

TEST(SphereShading, InAFurnaceASphereShowsWhatItReflects) {
    for (const bool cached : {false, true}) {
        ShadedParticles drop(spheres, oneSphere, cached);
        drop.params.simpleColor = {1, 0.5f, 0.25f};
        drop.params.difMul = 0.5f;
        // With the cache on, light is fetched through a darkened filter that must be divided out
        // again, so both runs have to give the same colour.
        drop.params.subRed = 0.9f;
        ParticleLamp lamp;
        const Layer seen = drop.see(lamp);
        // The light is the same from everywhere, so only the opacity, the colour and `difMul`
        // remain as factors.
        EXPECT_TRUE(isNear(seen.opacity, Color(17 / 81.0f), 1e-6f));
        EXPECT_TRUE(isNear(seen.colour, lampColour * drop.params.simpleColor * (0.5f * 17 / 81), 1e-5f));

        drop.ri = 1.0f;
        // An index of 1 does not bend light and so reflects none. The wall is still reported, but
        // black.
        EXPECT_EQ(drop.layers(lamp).front().colour, Color{});
    }
}

TEST(SphereShading, ShadowsAreDimmedByEachWallOrLeftToCaustics) {
    ParticleLamp lamp;
    ShadedParticles bubble(bubbles, oneSphere);
    const std::vector<Layer> walls = bubble.layers(lamp, bubble.segmentAt(0, false));
    ASSERT_EQ(walls.size(), 2u);
    // A shadow ray loses only the reflected part at each wall.
    for (const Layer& wall : walls) EXPECT_NEAR(wall.opacity.r, 1 / 9.0f, 1e-6f);

    bubble.nodeFlags.set(NodeFlag::generatesCaustics);
    // Where the object generates caustics they carry the light through, so the first wall blocks
    // the shadow ray entirely.
    EXPECT_EQ(bubble.layers(lamp, bubble.segmentAt(0, false)).front().opacity, Color(1.0f));
    EXPECT_TRUE(lamp.queries.empty());
}

TEST(SphereShading, ABubbleRefractsAndTrapsAGlancingRay) {
    ShadedParticles bubble(bubbles, oneSphere);
    ParticleLamp lamp;
    EXPECT_LT(bubble.layers(lamp, 0.49f).back().opacity.r, 1.0f);
    // The lamp does not bend the ray, so its sine is 0.49 at both walls: halved on the way in and
    // doubled to 0.98 on the way out, just below the limit of 1.
    EXPECT_NEAR(lamp.secondaries.front().sinSqrRefracted, sqr(0.49f / 2), 1e-5f);
    EXPECT_NEAR(lamp.secondaries.back().sinSqrRefracted, sqr(0.49f * 2), 1e-4f);
    EXPECT_TRUE(lamp.secondaries.back().transmitting);

    // Here the doubled sine is 1.02, so the last wall reflects everything and nothing is
    // transmitted.
    EXPECT_EQ(bubble.layers(lamp, 0.51f).back().opacity.r, 1.0f);
    EXPECT_FALSE(lamp.secondaries.back().transmitting);
}

TEST(SphereShading, ASphereIsLitAtItsOwnCentreOnly) {
    ShadedParticles drops(spheres, {{{-2.5f, 0, 0}}, {{-2, 0, 0}}, {{2, 0, 0}}});
    ParticleLamp lamp;
    lamp.light = [](const ParticleLamp::Query& query) { return Color(query.point.x > 0 ? 1.0f : 100.0f); };
    const std::vector<Layer> walls = drops.layers(lamp);
    ASSERT_EQ(walls.size(), 6u);
    // The first four walls belong to the two spheres on the left, so index 4 is the near wall of
    // the right one. Light of strength 1 at its centre gives 1/9; any share of a neighbour's 100
    // would stand out.
    EXPECT_NEAR(walls[4].colour.r, 1 / 9.0f, 1e-5f);
}

TEST(SphereShading, AHighlightFallsOffAroundTheMirrorDirection) {
    ShadedParticles drop(spheres, oneSphere);
    drop.params.simpleColor = {};
    drop.hlmult = 3.0f;
    ParticleLamp lamp;
    for (const float cosine : {1.0f, 0.8f, -0.8f}) {
        // The ray meets the wall head on, so the mirror direction is -x and `cosine` is measured
        // from it. At 1 the lobe is 1 / 0.25 = 4, at 0.8 about 0.95, and behind the wall it is
        // zero.
        lamp.towardsLight = {-cosine, std::sqrt(1 - sqr(cosine)), 0};
        const float lobe = cosine > 0 ? std::exp((sqr(cosine) - 1) / 0.25f) / 0.25f : 0.0f;
        EXPECT_TRUE(isNear(drop.layers(lamp).front().colour, lampColour * (3 * lobe / 9), 1e-4f));
    }
}

TEST(SphereShading, MapsColourTheSphereAndItsSurroundings) {
    ShadedParticles drop(spheres, oneSphere);
    ParticleLamp lamp;
    drop.core().flags = ParticleFlag::colorMap;
    // The reflectance of 1/9 turns this light into 1, -1, -1. The signs cancel those of the map,
    // whose coordinates and point are both at x = -1 on the near wall.
    lamp.light = [](const auto&) { return Color(9, -9, -9); };
    EXPECT_TRUE(isNear(drop.layers(lamp).front().colour, Color(2, 1, 1), 1e-5f));
    drop.core().flags = ParticleFlag::environmentMap;
    // The environment is reflected at 1/9 and takes the place of the lit colour, which alone would
    // be 1, -1, -1.
    EXPECT_TRUE(isNear(drop.layers(lamp).front().colour, Color(1, -1, -1) / 9, 1e-5f));
}

TEST(SphereShading, ARayMeetsAMovingSphereAtItsTime) {
    ShadedParticles drop(spheres, oneSphere);
    ASSERT_TRUE(drop.velocities.append({4, 0, 0}));
    drop.params.motionBlurOn = true;
    drop.params.shutterLength = 1.0f;
    drop.params.shutterCentre = 0.5f;
    // The tree was built while the sphere was at rest, so it must be rebuilt to cover the path.
    drop.buildParticleTree(drop);
    ParticleLamp lamp;
    const std::vector<Layer> walls = drop.layers(lamp, drop.segmentAt(0.6f), 0.75f);
    // At time 0.75 the centre is at 4 * 0.75 = 3. At y = 0.6 half the chord is 0.8, hence 2.2 and
    // 3.8.
    EXPECT_TRUE(lieAt(walls, {2.2f, 3.8f}));
    EXPECT_NEAR(walls.at(0).opacity.r, Fresnel::at(0.8f, 2).reflectance, 1e-5f);

    drop.core().flags = ParticleFlag::ownTime;
    // Drawing from a copy foretells the next random number without using it up in `lamp`.
    const float ownTime = ParticleLamp(lamp).getRandom();
    EXPECT_TRUE(lieAt(drop.layers(lamp), {4 * ownTime - 1, 4 * ownTime + 1}));
}

TEST(SphereShading, SpheresLookTheSameWhenTheirTreeCannotBePacked) {
    test::Random random;
    std::vector<ShadedParticles::Particle> cloud;
    for (int i = 0; i < 60; ++i) {
        const Vector p = random.point(-1.0f, 1.0f);
        cloud.push_back({{4 * p.x, p.y, 0.2f * p.z}, random.uniform(0.2f, 0.5f)});
    }
    // The same cloud is built once just to count its allocations, since their number depends on
    // the particles.
    const int64_t allocations = test::countAllocations([&] { ShadedParticles counted(spheres, cloud); });
    ShadedParticles packed(spheres, cloud);
    // The spheres of the packed copy are the last block of a build.
    const test::HeapFault fault(allocations - 1);
    ShadedParticles unpacked(spheres, cloud);
    ASSERT_TRUE(fault.struck());
    // Losing the packed copy is not an error: the build goes on and the rays use the other form.
    EXPECT_FALSE(unpacked.abortRequested());

    ParticleLamp lamp;
    size_t walls = 0;
    for (int ray = 0; ray < 50; ++ray) {
        const float y = random.uniform(-1.2f, 1.2f);
        const std::vector<Layer> expected = packed.layers(lamp, y), seen = unpacked.layers(lamp, y);
        ASSERT_EQ(seen.size(), expected.size()) << "y " << y;
        for (size_t i = 0; i < seen.size(); ++i) {
            // Places must agree exactly, because the packed tree may change the speed of a search
            // but not its result.
            EXPECT_EQ(seen[i].t, expected[i].t);
            EXPECT_TRUE(isNear(seen[i].colour, expected[i].colour, 1e-6f));
            EXPECT_TRUE(isNear(seen[i].opacity, expected[i].opacity, 1e-6f));
        }
        walls += seen.size();
    }
    // Guards against rays that mostly miss, for which the comparison would prove little.
    EXPECT_GT(walls, 50u);
}

TEST(SphereShading, TheLiquidDropsWallsAndTurnsSpheresIntoAir) {
    // The liquid fills the world where x is below -0.5.
    VolumeShaderRuxo liquid;
    const Transform toGrid = Transform::translation(Vector(8.0f));
    liquid.setTransforms(toGrid, toGrid, toGrid);
    const auto frame = test::makeFrame(
        Vec3i(16), {{GridChannels::ChT, [](const Vector& p) { return p.x < 8 ? 1.0f : 0.0f; }}});
    ShadedParticles drops(spheres, {{{-4, 0, 0}}, {{4, 0, 0}}});
    drops.liquidShader = &liquid;
    drops.liquidFrame = frame.get();

    const auto shownWalls = [&](Flags<ParticleFlag> dropping) {
        drops.core().flags = dropping;
        ParticleLamp lamp;
        std::vector<Layer> walls = drops.layers(lamp);
        // A dropped wall still comes back as a layer, only with zero opacity, so it is filtered
        // out here.
        std::erase_if(walls, [](const Layer& wall) { return wall.opacity == Color{}; });
        return walls;
    };
    EXPECT_TRUE(lieAt(shownWalls(ParticleFlag::dropInsideLiquid), {3, 5}));
    EXPECT_TRUE(lieAt(shownWalls(ParticleFlag::dropOutsideLiquid), {-5, -3}));

    test::CubeCutter cutter;
    liquid.cutterTree = &cutter;
    liquid.setGizmoTransform(Transform::translation({-5, 0, 0}), Transform::identity());
    // The cutter leaves liquid only around x = -5, so the wall at -3 now counts as outside.
    // Inverting it swaps the two.
    EXPECT_TRUE(lieAt(shownWalls(ParticleFlag::dropOutsideLiquid), {-5}));
    liquid.flags.set(ShaderFlag::invertCutter);
    EXPECT_TRUE(lieAt(shownWalls(ParticleFlag::dropOutsideLiquid), {-3}));
    // The cutter is destroyed before `liquid`, and the checks below need the liquid uncut.
    liquid.cutterTree = nullptr;

    // The offsets move the place where the liquid is looked up, not the sphere: the one at -4 asks
    // at 4 and the one at 4 asks at -4, so their fates swap.
    ASSERT_TRUE(drops.core().displacementOffsets.append({8, 0, 0}) &&
                drops.core().displacementOffsets.append({-8, 0, 0}));
    EXPECT_TRUE(lieAt(shownWalls(ParticleFlag::dropOutsideLiquid), {3, 5}));
    drops.core().displacementOffsets.clear();

    drops.core().flags = {};
    ParticleLamp lamp;
    drops.layers(lamp, 0.4f);
    ASSERT_EQ(lamp.secondaries.size(), 4u);
    // The sine at y = 0.4 is 0.4. The sphere in the liquid acts as air, doubling it on entry and
    // halving it on exit, and both walls transmit. The sphere outside halves it at both walls and
    // transmits at neither.
    const float sines[] = {0.8f, 0.2f, 0.2f, 0.2f};
    for (size_t wall = 0; wall < 4; ++wall) {
        EXPECT_NEAR(lamp.secondaries[wall].sinSqrRefracted, sqr(sines[wall]), 1e-4f);
        EXPECT_EQ(lamp.secondaries[wall].transmitting, wall < 2);
    }
}

TEST(SphereShading, StochasticAndSampledRaysAverageToTheFullResult) {
    constexpr int rays = 10000;
    for (const ParticleMode mode : {spheres, mergedSpheres, points}) {
        ShadedParticles cloud(mode, {{{-4, 0, 0}}, {{-3, 0.2f, 0}}, {{0, 0, 0.3f}}, {{4, 0, 0}}});
        cloud.ptAlpha = 0.2f;
        ParticleLamp lamp;
        // The light varies along x, so choosing layers with the wrong probability would change the
        // mean colour.
        lamp.light = [](const ParticleLamp::Query& query) { return Color(1.0f + query.point.x / 8); };
        const Layer full = cloud.see(lamp, 0.1f);

        for (const int samples : {0, 2}) {
            // No samples means choosing a layer at random; two samples test the other path with
            // that flag off.
            cloud.flags.set(ShaderFlag::stochasticPrimary, samples == 0);
            Layer mean{};
            for (int ray = 0; ray < rays; ++ray) {
                const Layer seen = cloud.see(lamp, 0.1f, samples);
                mean.colour += seen.colour / rays;
                mean.opacity += seen.opacity / rays;
            }
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", samples " << samples);
            // An opacity between 0 and 1 averaged over 10000 rays has a standard error of at most
            // 0.5 / 100 = 0.005, a third of the tolerance.
            EXPECT_TRUE(isNear(mean.opacity, full.opacity, 0.015f));
            EXPECT_TRUE(isNear(mean.colour, full.colour, 0.015f));
        }
    }
}

TEST(SphereShading, AGiRayStopsAtAWallByChanceAndSeesItAsDiffuse) {
    constexpr int rays = 10000;
    ShadedParticles drop(spheres, oneSphere);
    drop.ri = 2.0f;
    drop.params.noScatter = Scattering::rayTraced;
    drop.params.simpleColor = {1, 0.5f, 0};
    ParticleLamp lamp;
    lamp.rayState = RayState::globalIllumination;
    int stops = 0;
    for (int ray = 0; ray < rays; ++ray) {
        for (const Layer& layer : drop.layers(lamp)) {
            ASSERT_EQ(layer.opacity, Color(1.0f));
            // The reflectance is already in the chance of stopping, so the colour must not be
            // scaled by it again.
            ASSERT_EQ(layer.colour, lampColour * drop.params.simpleColor);
            ++stops;
        }
    }
    // About 2099 stops are expected with a standard deviation near 41, so 150 allows for more than
    // three of them.
    EXPECT_NEAR(stops, rays * 17 / 81.0, 150);
    EXPECT_TRUE(lamp.secondaries.empty());
}

TEST(ParticleShaderRuxo, IntegratingASegmentFindsItsNextLayer) {
    for (const auto& [mode, x] : {std::pair{spheres, -3.0f}, {points, -2.0f}}) {
        ShadedParticles pair(mode, apart);
        ParticleLamp lamp;
        RaySegment segment = pair.segmentAt(0);
        ASSERT_TRUE(pair.integrateSegment(segment, lamp, 0.0f, true));
        // A sphere's layer begins at its wall, one radius before the centre, while a point's layer
        // lies at the point.
        EXPECT_NEAR(segment.t() + ShadedParticles::startX, x, 1e-4f);
    }
}

TEST(ParticleShaderRuxo, TakesNoShadowsFromItsLiquidOnlyWhenAskedTo) {
    ShadedParticles drops(spheres, oneSphere);
    VolumeShaderRuxo liquid, other;
    drops.flags.set(ShaderFlag::noLiquidShadows);
    // The flag alone excludes nothing. It takes the flag and a link to that very liquid.
    EXPECT_FALSE(drops.isShadowExcluded(&liquid)) << "no liquid is linked";
    drops.liquidShader = &liquid;
    EXPECT_TRUE(drops.isShadowExcluded(&liquid));
    EXPECT_FALSE(drops.isShadowExcluded(&other));
    drops.flags.set(ShaderFlag::noLiquidShadows, false);
    EXPECT_FALSE(drops.isShadowExcluded(&liquid));
}

TEST(SphereLightCache, LightsASphereOnceAndAlikeForEveryRay) {
    ShadedParticles drops(spheres, apart, true);
    drops.params.subRed = 1.0f;
    drops.hlmult = 1.0f;
    ParticleLamp first, second;
    first.towardsLight = {-1, 0, 0};
    first.sampleIndex = 77;
    const Layer computed = drops.layers(first).front();
    ASSERT_EQ(first.queries.size(), 2u);
    EXPECT_EQ(first.queries[0].filter, Color(0.001f));
    EXPECT_TRUE(first.queries[0].state.hasAll({RayState::probeEnclosingVolumes, RayState::freshPrimary}));
    EXPECT_NE(first.queries[0].seed, first.queries[1].seed);
    // Filling the cache changes the seed and the ray state for its queries, so both must be put
    // back for the ray that happened to trigger it.
    EXPECT_EQ(first.sampleIndex, 77);
    EXPECT_FALSE(first.rayState.any());

    // The second lamp shines from another direction, so equal colours show that the highlight too
    // comes from the cache.
    EXPECT_EQ(drops.layers(second).front().colour, computed.colour);
    EXPECT_TRUE(second.queries.empty());

    // Rays with this state have a cache of their own, so the light is computed afresh. The seeds
    // repeat although this lamp's `sampleIndex` was not set to 77: they depend on the sphere, not
    // on the ray.
    second.rayState = RayState::ignoresGiLimits;
    drops.layers(second);
    ASSERT_EQ(second.queries.size(), 2u);
    EXPECT_EQ(second.queries[1].seed, first.queries[1].seed);
}

TEST(SphereLightCache, ABlackCentreIsTriedAgainBesideItself) {
    ShadedParticles drop(spheres, oneSphere, true);
    ParticleLamp lamp;
    // The centre lies at z = 0 and is dark. Only a second query slightly above it finds the light,
    // and 9 / 9 gives 1.
    lamp.light = [](const ParticleLamp::Query& query) { return Color(query.point.z > 0 ? 9.0f : 0.0f); };
    EXPECT_TRUE(isNear(drop.layers(lamp).front().colour, Color(1.0f), 1e-5f));
}

TEST(ParticleLightCaches, ServeManyThreadsAndBothKindsOfRay) {
    std::vector<ShadedParticles::Particle> wall;
    // Three units apart, the particles are met one at a time by a ray at their height.
    for (int i = 0; i < 200; ++i) wall.push_back({{0, 3.0f * i, 0}});
    for (const ParticleMode mode : {spheres, points}) {
        ShadedParticles shared(mode, wall, true);
        shared.hlmult = 1.0f;
        ParticleLamp reference;
        const Color expected = shared.see(reference).colour;

        // Declared after `shared`, the threads are joined by their destructors before the
        // particles they read are gone.
        std::vector<std::jthread> threads;
        for (int thread = 0; thread < 8; ++thread) {
            threads.emplace_back([&, thread] {
                ParticleLamp lamp;
                lamp.threadIndex = 300 * thread;
                // Even and odd threads use different caches of the same particles at the same
                // time, and both must give the reference colour.
                lamp.rayState.set(RayState::ignoresGiLimits, thread % 2 == 0);
                for (const auto& [position, size] : wall)
                    EXPECT_TRUE(isNear(shared.see(lamp, position.y).colour, expected, 1e-4f));
            });
        }
    }
}

} // namespace
