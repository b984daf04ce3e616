/*
 * Runs `ParticleBuilder` through its passes: collecting a reader's particles as raw ones or
 * straight into records, multiplying the raw ones, turning them into records and building a tree
 * over these. The readers hold systems whose ids, sizes and velocities are set by the tests, and
 * the expected values are worked out from them. Which particles stay or multiply depends on their
 * ids, so one job and eight must give the same result. An aborted pass adds nothing, while one
 * that runs out of memory raises `abortRequested`, which ends the build.
 */
#include "foundation/ruxutils/seeded_random.h"
#include "tests/support/frames.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/particle_reader.h"
#include "tests/support/random.h"
#include "tests/support/recording_progress.h"
#include "tests/support/thread_pool.h"

#include <numeric>
#include <set>

namespace {

using test::isNear;
using test::MemoryParticleReader;
using test::ParticleBuilder;

constexpr CollectionPass toRaw = CollectionPass::readerToRaw;
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/// Particle i lies at x = i.
std::vector<Vector> row(int count) {
    std::vector<Vector> positions;
    for (int i = 0; i < count; ++i) positions.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
    return positions;
}

// Starts a new generator at each call, so two clouds of the same count are equal, which tests that
// compare two builds rely on.
MemoryParticleReader movingCloud(size_t count) {
    test::Random random;
    MemoryParticleReader system(random.points(count));
    system.velocities = random.points(count, -1.0f, 1.0f);
    for (float& size : system.sizes) size = random.uniform(0.01f, 0.02f);
    return system;
}

/// A channel as the host side reads it.
template <typename T>
std::vector<T> channel(const ParticleBuilder& scene, const char* name) {
    std::vector<T> values(scene.hasChannel(name) ? scene.getParticleCount() : 0);
    EXPECT_TRUE(scene.getChannel(name, values.data())) << name;
    return values;
}

/// Every number in the records, in order.
std::vector<float> recordsOf(const ParticleBuilder& scene) {
    // The scene must have a velocity channel, or `channel` fails the test. The weights are not
    // read as a channel but from the sphere records, of which a scene of points has none.
    std::vector<float> numbers = channel<float>(scene, "radii");
    for (const char* name : {"positions", "velocities"})
        for (const Vector& v : channel<Vector>(scene, name)) numbers.insert(numbers.end(), {v.x, v.y, v.z});
    for (const SphereRecord& sphere : scene.spheres) numbers.push_back(sphere.weight);
    return numbers;
}

class Collection : public testing::Test {
    test::ThreadPool pool;
};
using Multiplication = Collection;

TEST_F(Collection, KeepsTheSameIdsInWhateverOrderTheyCome) {
    static_assert(particleHash(0) == 3429651764u && particleHash(1) == 4047108001u &&
                  particleHash(2) == 369596942u);
    MemoryParticleReader system(row(100'000));
    system.ids.resize(100'000);
    // The last particle gets id 0, so the ids fall while the positions rise.
    std::iota(system.ids.rbegin(), system.ids.rend(), 0);
    ParticleBuilder scene(ParticleMode::points, 3);
    scene.settings.cntmul = 0.5f;
    scene.collect(system, toRaw);

    // About half stay, chosen by the hash: ids 0 and 1 hash above 2^31 and are kept, while 2
    // hashes below and is dropped. The kept ones stay in the reader's order across the three jobs.
    ASSERT_EQ(scene.rawIDs.count(), 49'912);
    EXPECT_EQ(std::vector(scene.rawIDs.end() - 8, scene.rawIDs.end()),
              (std::vector<int64_t>{13, 12, 10, 9, 4, 3, 1, 0}));
    EXPECT_EQ(scene.progress.get(), 100'000);
    EXPECT_EQ(scene.bounds.pmax, Vector(99'999 + 1.1f, 1.1f, 1.1f));
    EXPECT_EQ(scene.bounds.pmin.x, scene.rawPositions[0].x - 1.1f);
}

TEST_F(Collection, GivesTheSameRecordsOnOneJobAndOnEight) {
    for (const ParticleMode mode : {ParticleMode::mergedSpheres, ParticleMode::points})
        for (const float cntmul : {0.7f, 2.5f}) {
            const auto build = [&](int jobs) {
                MemoryParticleReader system = movingCloud(3000);
                ParticleBuilder scene(mode, jobs);
                scene.shader.params.velocityChannel = true;
                scene.settings = {.particleIndexList = {}, .cntmul = cntmul, .pvar = 0.5f, .szvar = 0.3f};
                // A factor below 1 thins the particles while they are read. Above 1 they have to
                // be raw first, are then multiplied, and only after that become records.
                scene.collect(system, cntmul > 1.0f ? toRaw : CollectionPass::readerToRecords);
                if (cntmul > 1.0f && scene.multiplyCount(cntmul, nullptr) > 0) scene.transferRaw();
                EXPECT_NEAR(scene.getParticleCount(), 3000 * cntmul, 100);
                EXPECT_EQ(scene.velocities.count(), scene.getParticleCount());
                return recordsOf(scene);
            };
            // The numbers must be equal, not just near: neither the split between the jobs nor the
            // order in which they finish may show in the records.
            EXPECT_EQ(build(1), build(8));
        }
}

TEST_F(Collection, WorksOutSizesAndDropsUnusableParticles) {
    struct Case {
        const char* name;
        void (*setUp)(ParticleBuilder&);
        std::vector<float> sizes;
    };
    static constexpr int32_t picked[] = {2, 0};
    // "scaled" is 2 * size - 2, which turns the first size into 0 and so drops it. A size equal to
    // the limit counts as small. An index list sets the order of the particles as well as the
    // choice.
    const Case cases[] = {
        {"as read", [](ParticleBuilder&) {}, {1, 2, 3}},
        {"scaled", [](ParticleBuilder& s) { s.settings.szmul = 2, s.settings.szadd = -2; }, {2, 4}},
        {"ignored",
         [](ParticleBuilder& s) { s.settings.ignoresize = true, s.settings.szmul = 5; },
         {5, 5, 5, 5, 5}},
        {"by age", [](ParticleBuilder& s) { s.settings.sizeByAge = true; }, {10, 40, 90}},
        {"small",
         [](ParticleBuilder& s) { s.settings.szlimit = 2, s.flags = ParticleFlag::keepSmall; },
         {1, 2}},
        {"large", [](ParticleBuilder& s) { s.settings.szlimit = 2, s.flags = ParticleFlag::keepLarge; }, {3}},
        {"listed", [](ParticleBuilder& s) { s.settings.particleIndexList = picked; }, {3, 1}},
    };
    for (const Case& c : cases) {
        MemoryParticleReader system(row(7));
        // Particles 3 and 4 are unusable for their size, 5 and 6 for their position. Ignoring
        // sizes puts 1 in their place, which brings back 3 and 4 alone.
        system.sizes = {1, 2, 3, 0, notANumber, 1, 1};
        system.positions[5].y = notANumber;
        system.positions[6].z = HUGE_VALF;
        // An age is cut to a whole table entry and held to the ends of the table: -4 takes 10, 1.9
        // takes 20 and 1e30 takes 30, each times the particle's own size.
        system.ages = {-4, 1.9f, 1e30f, notANumber, 0, 0, 0};
        ParticleBuilder scene(ParticleMode::points, 2);
        ASSERT_TRUE(scene.sizeByAgeTable.assign(std::array{10.0f, 20.0f, 30.0f}));
        c.setUp(scene);
        scene.collect(system);
        EXPECT_EQ(channel<float>(scene, "radii"), c.sizes) << c.name;
    }
}

TEST_F(Collection, VariesSizesAndWeightsById) {
    MemoryParticleReader system(row(4000));
    for (int i = 0; i < 4000; ++i) system.ids.push_back(i % 2000);
    ParticleBuilder scene(ParticleMode::mergedSpheres);
    // With these settings a radius is 1 + 3 * u^2 for a uniform u, so the mean is 1 + 3 / 3 = 2.
    scene.settings = {.particleIndexList = {}, .pvar = 1.0f, .szvar = 3.0f, .szdist = 2.0f};
    scene.collect(system);

    double sum = 0.0;
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(scene.spheres[i].radius, scene.spheres[i + 2000].radius);
        sum += scene.spheres[i].radius;
    }
    // The square of a uniform number has the mean 1/3.
    EXPECT_NEAR(sum / 2000, 2.0, 0.06);
    // Particle 2002 has id 2, whose hash is 0.086 of 2^32, so its weight is 1.086 times its
    // radius.
    EXPECT_NEAR(scene.spheres[2002].weight / scene.spheres[2002].radius, 1.0 + 369596942 / 4294967296.0,
                1e-6);
}

TEST_F(Collection, SpreadsAFastPointOverTheShutter) {
    const auto collect = [](float speed, float mbstep, int mblimit) {
        MemoryParticleReader system(row(1), 3.0f);
        // `velMult` doubles this again, so `speed` is the distance covered while the shutter is
        // open.
        system.velocities = {{speed / 2, 0, 0}};
        ParticleBuilder scene(ParticleMode::points);
        VolumeShaderParams& params = scene.shader.params;
        params.motionBlurOn = params.velocityChannel = true;
        params.shutterLength = 1.0f;
        params.velMult = 2.0f;
        scene.settings.mbstep = mbstep;
        scene.settings.mblimit = mblimit;
        scene.collect(system);
        EXPECT_EQ(scene.velocities.count(), scene.points.count());
        return std::vector(scene.points.begin(), scene.points.end());
    };

    // A path of 2.5 in steps of 1 takes 3 samples, one in each third of the range from -1.25 to
    // 1.25. They share the squared size of the point, 9, so each gets 3.
    const std::vector<PointRecord> samples = collect(2.5f, 1.0f, 8);
    const float offsets[] = {-1.13427f, -0.38862f, 1.23686f};
    ASSERT_EQ(samples.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(isNear(samples[i].position, {offsets[i], 0, 0}, 1e-5f));
        EXPECT_FLOAT_EQ(sqr(samples[i].size), 3.0f);
    }
    // The quotient of path and step would be 1e48, too large for a float, and still has to end at
    // the limit.
    EXPECT_EQ(collect(1e18f, 1e-30f, 8).size(), 8u);
    // One sample is left when the path is shorter than a step, the step is 0, the limit is 1 or
    // the speed is not a number.
    EXPECT_EQ(collect(0.9f, 1.0f, 8).size(), 1u);
    EXPECT_EQ(collect(2.5f, 0.0f, 8).size(), 1u);
    EXPECT_EQ(collect(2.5f, 1.0f, 1).size(), 1u);
    EXPECT_EQ(collect(notANumber, 1.0f, 8).size(), 1u);
}

TEST_F(Collection, ASystemWithoutVelocitiesStandsStillAmongMovingOnes) {
    for (const ParticleMode mode : {ParticleMode::spheres, ParticleMode::points}) {
        MemoryParticleReader still(row(2)), moving(row(1));
        moving.velocities = {{1, 2, 3}};
        ParticleBuilder scene(mode, 4);
        scene.shader.params.velocityChannel = true;
        scene.shader.params.velMult = 2.0f;
        // The first system comes before a velocity was read and the last one after. Both need
        // zeros filled in, or velocity i would no longer belong to record i.
        for (MemoryParticleReader* system : {&still, &moving, &still}) scene.collect(*system);
        EXPECT_EQ(channel<Vector>(scene, "velocities"), (std::vector<Vector>{{}, {}, {2, 4, 6}, {}, {}}));
    }
}

TEST_F(Collection, DisplacesSpheresAndRemembersTheWayBack) {
    struct Slope : DisplacementSampler {
        Vector getDisplacement(int32_t axis, const Vector& point, float, int32_t) override {
            Vector lift{};
            lift[axis] = point.x;
            return lift;
        }
    } sampler;
    // The point at x = 1 is sampled at 2, and the lift of 2 is scaled to 6 in the world. The shift
    // by 100 must leave it alone, because a lift is a direction and not a place.
    sampler.worldToSampler = Transform::translation({1, 0, 0});
    sampler.samplerToWorld = Transform::scaling(Vector(3.0f)).then(Transform::translation(Vector(100.0f)));

    for (const bool on : {true, false}) {
        sampler.displacementOn = on;
        MemoryParticleReader system(row(2));
        ParticleBuilder scene(ParticleMode::spheres);
        scene.settings = {
            .displacementSampler = &sampler, .particleIndexList = {}, .offset = {5, 0, 0}, .vertoffs = 0.5f};
        scene.collect(system);
        ASSERT_EQ(scene.displacementOffsets.count(), 2);
        // x is 1 - 5, and z is the lift of 6 plus `vertoffs`. The way back undoes the lift alone,
        // and it is stored as zero when displacement is off.
        EXPECT_EQ(scene.spheres[1].position, Vector(-4, 0, on ? 6.5f : 0.5f));
        EXPECT_EQ(scene.displacementOffsets[1], Vector(0, 0, on ? -6 : 0));
    }
}

TEST_F(Collection, KeepsOneSideOfTheLiquid) {
    const auto frame =
        test::makeFrame({8, 8, 8}, {{GridChannels::ChT, [](const Vector& p) { return p.x < 4; }}});
    VolumeShader liquid;
    for (const auto& [flag, keptX] :
         {std::pair{ParticleFlag::dropInsideLiquid, 6}, {ParticleFlag::dropOutsideLiquid, 2}}) {
        MemoryParticleReader system({{2, 4, 4}, {6, 4, 4}});
        ParticleBuilder scene(ParticleMode::points);
        scene.flags = flag;
        scene.liquidShader = &liquid;
        scene.liquidFrame = frame.get();
        scene.collect(system);
        EXPECT_EQ(channel<Vector>(scene, "positions"), std::vector{Vector(keptX, 4, 4)});
    }
}

TEST_F(Collection, AnAbortInOneJobAddsNothingFromAny) {
    struct Impatient : MemoryParticleReader {
        using MemoryParticleReader::MemoryParticleReader;
        // Leaves the size as the caller set it and raises the abort at one particle deep in the
        // row.
        void getSize(int32_t particle, float&) const override {
            if (particle == 25'000) progress.aborted = 1;
        }
        mutable test::RecordingProgress progress;
    } system(row(40'000));
    ParticleBuilder scene(ParticleMode::spheres, 4);
    scene.callback = &system.progress;
    scene.collect(system);
    EXPECT_TRUE(scene.spheres.empty());
    EXPECT_FALSE(scene.abortRequested());
}

TEST_F(Collection, FogHasNoChannelsAndNamesAreExact) {
    MemoryParticleReader system(row(2));
    ParticleBuilder scene(ParticleMode::bubbles);
    scene.collect(system);
    EXPECT_FALSE(scene.hasChannel("velocities") || scene.hasChannel("Radii") ||
                 scene.getChannel("Radii", nullptr));
    // The records are still there, but in fog mode the scene must show none of them.
    scene.mode = ParticleMode::fog;
    EXPECT_EQ(scene.getParticleCount(), 0);
    EXPECT_FALSE(scene.hasChannel("positions") || scene.getChannel("positions", nullptr));
}

TEST_F(Multiplication, AddsTheShareThatTheIdsChoose) {
    struct Case {
        int particles;
        float cntmul;
        int neighbours;
        int expected;
    };
    // A factor of 1.5 gives a child to about half of the ids, while a whole factor is exact. A
    // single particle, or a neighbour count of 1 or less, leaves nobody to blend with and adds
    // nothing. A huge neighbour count is cut to the particles there are.
    for (const Case c : {Case{100'000, 1.5f, 2, 150'054},
                         {1000, 3, 6, 3000},
                         {1, 3, 6, 1},
                         {10, 3, 1, 10},
                         {10, 3, -5, 10},
                         {10, 3, INT32_MAX, 30}}) {
        MemoryParticleReader system(row(c.particles));
        ParticleBuilder scene(ParticleMode::points, 4);
        scene.cntmulIncNbrs = c.neighbours;
        scene.collect(system, toRaw);
        EXPECT_EQ(scene.multiplyCount(c.cntmul, nullptr), c.expected);
        EXPECT_EQ(scene.rawSizes.count(), c.expected);
        EXPECT_EQ(scene.rawIDs.count(), c.particles);
        EXPECT_TRUE(scene.rawVelocities.empty());
    }
}

TEST_F(Multiplication, FillsTheBallOfTheNeighboursWithTheirBlend) {
    constexpr int count = 300;
    MemoryParticleReader system = movingCloud(count);
    ParticleBuilder scene(ParticleMode::points, 3);
    scene.shader.params.motionBlurOn = true;
    scene.collect(system, toRaw);
    ASSERT_EQ(scene.multiplyCount(3.0f, nullptr), 3 * count);

    double volumeShare = 0.0;
    for (int child = count; child < 3 * count; ++child) {
        // The two children of a parent lie side by side behind all the old particles: 300 and 301
        // belong to 0, 302 and 303 to 1.
        const Vector parent = system.positions[(child - count) / 2];
        std::set<float> distancesSq;
        for (const Vector& other : system.positions) distancesSq.insert(lengthSqr(other - parent));
        // The set starts with the parent itself at 0, so this is the distance to its fifth
        // neighbour, which is the edge of the ball. Weights fall to 0 there, and particles beyond
        // add nothing.
        const float radiusSq = *std::next(distancesSq.begin(), 5);
        Vector velocity{};
        float size = 0.0f, total = 0.0f;
        for (int i = 0; i < count; ++i) {
            const float weight = std::max(radiusSq - lengthSqr(system.positions[i] - parent), 0.0f);
            velocity += system.velocities[i] * weight;
            size += system.sizes[i] * weight;
            total += weight;
        }
        const float reach = std::sqrt(lengthSqr(scene.rawPositions[child] - parent) / radiusSq);
        ASSERT_LE(reach, 1.0001f);
        ASSERT_NEAR(scene.rawSizes[child], size / total, 1e-6f);
        ASSERT_TRUE(isNear(scene.rawVelocities[child], velocity / total, 1e-5f));
        volumeShare += reach * reach * reach;
    }
    // In a ball that is filled evenly, the cube of the reach is uniform and has the mean 1/2.
    // Spreading the radii evenly instead would crowd the centre and give 1/4.
    EXPECT_NEAR(volumeShare / (2 * count), 0.5, 0.05);
}

TEST_F(Multiplication, ConvexChildrenStayInTheTriangleAndCopyACorner) {
    MemoryParticleReader system({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    system.sizes = {1, 2, 4};
    ParticleBuilder scene(ParticleMode::points);
    scene.cntmulIncMeth = false;
    scene.collect(system, toRaw);
    ASSERT_EQ(scene.multiplyCount(50.0f, nullptr), 150);
    for (const Vector& child : scene.rawPositions.span().subspan(3)) {
        // A blend of the corners with positive shares that add up to 1 keeps the sum of the
        // coordinates at 1 and each of them above 0.
        ASSERT_NEAR(child.x + child.y + child.z, 1.0f, 1e-5f);
        ASSERT_GT(minComponent(child), 0.0f);
    }
    // These are the 49 children of the first parent. Each has the size of one corner rather than a
    // blend, and all three corners occur.
    EXPECT_EQ(std::set(scene.rawSizes.begin() + 3, scene.rawSizes.begin() + 52),
              (std::set{1.0f, 2.0f, 4.0f}));
}

TEST_F(Multiplication, CoincidentParticlesPassOnTheirOwnValues) {
    MemoryParticleReader system({Vector(7.0f), Vector(7.0f)});
    system.sizes = {1, 2};
    ParticleBuilder scene(ParticleMode::points);
    scene.collect(system, toRaw);
    scene.multiplyCount(2.0f, nullptr);
    // The ball has no radius here, so every weight is 0 and there is no sum to divide by. Each
    // child takes its own parent's size instead.
    EXPECT_EQ(std::vector(scene.rawSizes.begin(), scene.rawSizes.end()), (std::vector<float>{1, 2, 1, 2}));
}

TEST_F(Multiplication, AnAbortKeepsTheOldParticlesAndAnImpossibleCountIsOutOfMemory) {
    MemoryParticleReader system(row(100));
    ParticleBuilder scene(ParticleMode::points, 4);
    scene.collect(system, toRaw);
    test::RecordingProgress progress;
    progress.aborted = 1;
    EXPECT_EQ(scene.multiplyCount(3.0f, &progress), 100);
    EXPECT_FALSE(scene.abortRequested());

    const test::LogCapture log;
    // 100 * 3e7 makes 3e9 particles, more than a 32-bit int can count. The result is 0 and the raw
    // positions are gone, whereas the abort above kept the old particles.
    EXPECT_EQ(scene.multiplyCount(3e7f, nullptr), 0);
    EXPECT_TRUE(scene.abortRequested() && scene.rawPositions.empty());
    EXPECT_EQ(log.text(), "ParticleShaderCommon::multCountMT out of memory during add\n");
}

/// Runs the passes until one reports that memory ran out.
bool buildFrame(ParticleBuilder& scene) {
    MemoryParticleReader system = movingCloud(40);
    // The same scene is built again after a failure, so this also has to clear what the failed
    // build left behind.
    scene.releaseParticles();
    scene.shader.params.motionBlurOn = scene.shader.params.velocityChannel = true;
    scene.shader.params.shutterLength = 1.0f;
    scene.settings = {.particleIndexList = {}, .szmul = 5.0f, .mbstep = 0.1f, .mblimit = 4};
    const std::function<void()> passes[] = {
        [&] { scene.collect(system, toRaw); },       [&] { scene.collect(system, toRaw); },
        [&] { scene.multiplyCount(2.0f, nullptr); }, [&] { scene.transferRaw(); },
        [&] { scene.optimizeSizes(nullptr); },       [&] { scene.buildParticleTree(scene.shader); },
    };
    // Stops at the first pass that ran out of memory, so that no later pass works on a half-built
    // scene.
    return std::ranges::all_of(passes, [&](const auto& pass) { return pass(), !scene.abortRequested(); });
}

TEST(ParticleBuild, ReportsEveryFailedAllocationAndRecoversInTheNextFrame) {
    for (const ParticleMode mode : {ParticleMode::bubbles, ParticleMode::points}) {
        ParticleBuilder fresh(mode);
        ASSERT_TRUE(buildFrame(fresh));
        test::failEachAllocation([&](const test::HeapFault& fault) {
            ParticleBuilder scene(mode);
            // A build may fail only if the fault struck, and the next build of the same scene must
            // then succeed. Getting through in spite of a failed allocation is allowed, as long as
            // the records come out the same.
            if (!buildFrame(scene)) {
                ASSERT_TRUE(fault.struck() && buildFrame(scene));
            }
            EXPECT_EQ(recordsOf(scene), recordsOf(fresh));
            EXPECT_TRUE(scene.sphereTree.isBuilt() || scene.pointTree.isBuilt());
            if (mode != ParticleMode::points) return;
            // The light references are such a case: without memory for them the flag goes off and
            // the build carries on.
            EXPECT_EQ(scene.pointLightRefs.count() == scene.points.count(),
                      scene.shader.flags.has(ShaderFlag::lightCache));
        });
    }
}

TEST_F(Collection, OneJobRunningOutOfMemoryStopsThemAll) {
    MemoryParticleReader system = movingCloud(1000);
    ParticleBuilder scene(ParticleMode::spheres, 4);
    scene.shader.params.motionBlurOn = true;
    scene.setupThreads(4);
    // Moves the failure one allocation further in each round, until a pass gets through without
    // one.
    for (int granted = 0;; ++granted) {
        scene.releaseParticles();
        const test::HeapFault fault(granted);
        scene.collect(system);
        ASSERT_EQ(scene.abortRequested(), fault.struck());
        // All or nothing: when one job fails, the spheres that the others had finished must not be
        // added either.
        ASSERT_EQ(scene.spheres.count(), fault.struck() ? 0 : 1000);
        if (!fault.struck()) break;
    }
}

} // namespace
