/*
 * Builds a density grid from particles held in memory and checks its values, its placement, its
 * messages and what remains after an abort or a failed allocation. `build` passes the particles
 * through `collect`, sets the bounds, then calls `setupFogGrid` and `buildFog` in that order. `at`
 * and `sum` read the cells, so they come after a successful build. A progress object, where one is
 * set as `callback`, records the messages and can stop the work.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/particle_reader.h"
#include "tests/support/recording_progress.h"

#include <numeric>

namespace {

using RuxUtils::MessageLevel;
using test::MemoryParticleReader;

/// Fog in a grid of 8 x 8 x 8 cells, which with the voxel size 1.25 are one unit wide.
struct Fog : test::ParticleBuilder {
    Fog() : ParticleBuilder(ParticleMode::fog) { shader.flags.set(ShaderFlag::identityTransforms); }

    bool build(MemoryParticleReader system, float voxelSize = 1.25f,
               const Box& box = {Vector(0.0f), Vector(7.0f)}) {
        collect(system, CollectionPass::readerToRaw);
        if (abortRequested()) return false;
        // Assigned after collecting and before the grid is set up, so that the grid follows the
        // box asked for.
        bounds = box;
        setupFogGrid(shader, voxelSize, 0.8f);
        // The name looks like printf directives. The tests expect it letter for letter in the
        // messages, so it must not be used as a format string.
        return buildFog(shader, "%s%n", 1.0f, callback, true);
    }

    float at(const Vec3i& cell) const { return fogDensity.data->cells[shader.resolution.indexOf(cell)]; }
    float sum() const {
        return std::accumulate(fogDensity.data->cells.begin(), fogDensity.data->cells.end(), 0.0f);
    }
};

/// Stops the splat once it has seen a hundred particles done.
struct ImpatientProgress : test::RecordingProgress {
    void update() override { aborted = progress >= 100; }
};

// The copies share one spot, so their densities add up: n of them give n times the cell values of
// one.
MemoryParticleReader particleAt(const Vector& position, size_t copies = 1) {
    return MemoryParticleReader(std::vector(copies, position), 1.25f);
}

TEST(ParticleFog, AParticleLeavesAShellThatTheShaderShowsAsSmoke) {
    Fog fog;
    fog.shader.channelRemap[ChannelSlot::opacity] = {3.0f, 5.0f};
    // The box starts at x = 10 and the cells are one unit wide, so x = 14 falls on cell 4.
    ASSERT_TRUE(fog.build(particleAt({14, 4, 4}), 1.25f, {{10, 0, 0}, {17, 7, 7}}));
    EXPECT_EQ(fog.shader.resolution, Vec3i(8));
    EXPECT_EQ(fog.at({4, 4, 4}), 0.0f);
    EXPECT_NEAR(fog.at({3, 4, 4}), 0.72135f, 1e-5f);
    EXPECT_NEAR(fog.at({5, 3, 4}), 0.42256f, 1e-5f);
    EXPECT_NEAR(fog.at({5, 5, 5}), 0.19328f, 1e-5f);
    // The shell is the 26 neighbours of the particle's own cell: 6 * 0.72135 + 12 * 0.42256 + 8 *
    // 0.19328 = 10.945, which leaves nothing for cells farther out.
    EXPECT_NEAR(fog.sum(), 10.945f, 1e-3f);

    const GridChannelProxy<float>& smoke = fog.shader.channels[ChannelSlot::opacity];
    EXPECT_EQ(smoke.data, fog.fogDensity.data);
    EXPECT_EQ(smoke.min, 0.0f);
    EXPECT_EQ(smoke.max, fog.at({3, 4, 4}));
    EXPECT_EQ(fog.shader.channelRemap[ChannelSlot::opacity].scale, 1.0f);
}

TEST(ParticleFog, TheGridSpansTheBoundsAndOneUnitMore) {
    for (const auto& [voxelSize, cells] : {std::pair{1.0f, 11}, {3.0f, 5}}) {
        Fog fog;
        ASSERT_TRUE(fog.build(particleAt(Vector(-4.0f)), voxelSize, {Vector(-4.0f), Vector(5.0f)}));
        EXPECT_EQ(fog.shader.resolution, Vec3i(cells));
        const Transform gridToWorld = fog.shader.getInverseTransformAtTime(0.0f);
        EXPECT_TRUE(test::isNear(gridToWorld.transformPoint(Vector(0.0f)), Vector(-4.0f), 1e-5f));
        // The grid covers -4 to 6: 11 cells are 10 / 11 wide, 5 cells are 2 wide. Index 0 maps to
        // the lower corner, the cell count to the upper one.
        EXPECT_TRUE(test::isNear(gridToWorld.transformPoint(Vector(cells)), Vector(6.0f), 1e-5f));
    }
}

TEST(ParticleFog, AMovingParticleIsTheMeanOfRestingOnesAlongItsPath) {
    // The second path starts far outside the grid and ends far beyond it.
    for (const auto& [travel, samples] : {std::pair{3.5f, 4}, {64.0f, 64}}) {
        MemoryParticleReader moving = particleAt({3, 4, 4}, 4), resting;
        // The infinite, NaN and huge velocities have no counterpart in the reference, so density
        // left by those three copies would show as a difference.
        moving.velocities = {{travel, 0, 0}, Vector(HUGE_VALF), Vector(NAN), Vector(1e12f)};
        // The shutter runs from 0.125 - 0.25 to 0.125 + 0.25, which velMult 2 turns into -0.25 to
        // 0.75 of the travel. For 3.5 the samples lie at x = 2.125, 3, 3.875 and 4.75; the end,
        // 5.625, is left out.
        for (int i = 0; i < samples; ++i)
            resting.positions.push_back({3 - travel / 4 + i * travel / samples, 4, 4});
        resting.sizes.assign(samples, 1.25f);

        Fog blurred, reference;
        VolumeShaderParams& params = blurred.shader.params;
        params.motionBlurOn = true;
        params.velMult = 2.0f;
        params.shutterLength = 0.5f;
        params.shutterCentre = 0.125f;
        ASSERT_TRUE(blurred.build(moving) && reference.build(resting));
        // The grid now holds the blur, and the build has switched the parameter off.
        EXPECT_FALSE(params.motionBlurOn);
        for (int i = 0; i < 512; ++i) {
            const Vec3i cell = Vec3i(8).cellAt(i);
            ASSERT_NEAR(blurred.at(cell), reference.at(cell) / samples, 1e-6f);
        }
    }
}

TEST(ParticleFog, AGridThatCannotExistIsReportedAsTooLarge) {
    const std::pair<float, float> cases[] = {{0, 7},      {-1, 7},    {NAN, 7},
                                             {1e-30f, 7}, {1e-7f, 7}, {1, HUGE_VALF}};
    for (const auto& [voxelSize, extent] : cases) {
        test::RecordingProgress progress;
        Fog fog;
        fog.callback = &progress;
        EXPECT_FALSE(fog.build(particleAt({4, 4, 4}), voxelSize, {Vector(0.0f), Vector(extent)}))
            << voxelSize;
        ASSERT_EQ(progress.messages.size(), 2u);
        EXPECT_EQ(progress.messages[1].first, MessageLevel::error);
        EXPECT_TRUE(progress.messages[1].second.starts_with("Particle Shader %s%n - Insufficient Memory!"));
    }
}

TEST(ParticleFog, AnAbortBindsThePartialGrid) {
    ImpatientProgress progress;
    Fog fog;
    fog.callback = &progress;
    ASSERT_TRUE(fog.build(particleAt({4, 4, 4}, 300)));
    // One more particle is splatted after progress reaches 100, hence 101 of the 300.
    EXPECT_NEAR(fog.at({3, 4, 4}), 101 * 0.72135f, 1e-2f);
    EXPECT_TRUE(fog.shader.channels[ChannelSlot::opacity].present);
    EXPECT_EQ(progress.texts, std::vector<std::string>{"Particle Shader %s%n - Building Fog (8x8x8 voxels)"});
    EXPECT_EQ(progress.messages.at(0).second, "Particle Shader %s%n - Fog Voxel Size:1.250000 Particles:300");
}

TEST(ParticleFog, ALargeGridGetsATransparencyMapUnlessStopped) {
    for (const size_t particles : {50, 300}) {
        ImpatientProgress progress;
        Fog fog;
        fog.callback = &progress;
        ASSERT_TRUE(fog.build(particleAt({4, 4, 4}, particles), 1.0f, {Vector(0.0f), Vector(170.0f)}));
        EXPECT_EQ(fog.shader.transparencyMap.isPresent(), particles < 100);
    }
}

TEST(ParticleFog, WithoutMemoryEitherTheFogOrItsLightCacheIsDisabled) {
    int fogsLost = 0, cachesLost = 0;
    test::failEachAllocation([&](const test::HeapFault&) {
        const test::LogCapture log;
        Fog fog;
        const bool built = fog.build(particleAt({4, 4, 4}));
        // A failure during collection ends the build before there is a grid, so such runs are
        // skipped.
        if (fog.abortRequested()) return;
        // The 512 floats take 2 KB, which prints as 0.0MB.
        EXPECT_EQ(log.contains("Trying to allocate 0.0MB, Fog disabled."), !built);
        EXPECT_EQ(log.contains("Fog Light Cache disabled."), !fog.shader.flags.has(ShaderFlag::lightCache));
        fogsLost += !built;
        cachesLost += !fog.shader.flags.has(ShaderFlag::lightCache);
    });
    // Without these counts the comparisons could hold in every run without either fallback being
    // reached.
    EXPECT_GT(fogsLost, 0);
    EXPECT_GT(cachesLost, 0);
}

} // namespace
