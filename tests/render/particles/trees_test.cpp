/*
 * Builds sphere and point trees from small particle systems and checks them against answers worked
 * out separately, such as a brute-force search over the spheres. Particles pass from a reader
 * through ParticleBuilder, which collects them, builds the tree and sets up the shader's grid.
 * Rays and points are then looked up in the result. Other tests refuse allocations or stop a build
 * midway and check what state is left behind. The last two cover the store of light points, whose
 * entries are added, filled and then published through refs that several threads share.
 */
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/particle_reader.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <thread>

namespace {

using test::MemoryParticleReader;
using test::ParticleBuilder;
using ZORUtils::ZorKDTree;
using HitKind = ZorKDTree::HitKind;

// The reader is taken by value, so a test can pass a temporary, and its own system stays as it was
// for a later brute-force check. Collecting has to come first, because the tree is built over what
// the builder has gathered.
void build(ParticleBuilder& scene, MemoryParticleReader system) {
    scene.collect(system);
    scene.buildParticleTree(scene.shader);
}

// The defaults describe a miss in the same terms as traceRay, so both results compare directly.
// The infinite distance lets the first real hit win.
struct Hit {
    int sphere = ZorKDTree::noObject;
    double t = HUGE_VAL;
    HitKind kind = HitKind::none;
};

/// The textbook quadratic against every sphere, for a unit direction.
Hit nearestByBruteForce(const MemoryParticleReader& system, const ZorKDTree::Ray& ray, float frames) {
    Hit nearest;
    for (int i = 0; i < std::ssize(system.positions); ++i) {
        // A sphere moves in a straight line, so its centre is shifted by its velocity times the
        // frames that have passed.
        const Vector offset = ray.origin - (system.positions[i] + system.velocities[i] * frames);
        // With a unit direction the distances are -b ± sqrt(b² - c). A ray that starts 3 in front
        // of the centre of a sphere of radius 1 has b = -3 and c = 9 - 1 = 8, which gives 2 and 4.
        double b = 0.0, c = -sqr(double{system.sizes[i]});
        for (int axis = 0; axis < 3; ++axis) {
            b += double{offset[axis]} * ray.direction[axis];
            c += sqr(double{offset[axis]});
        }
        if (b * b < c) continue;
        // The near root is tried first. It is negative when the ray starts inside the sphere, so
        // the far root is then reported as a back hit. The strict comparison keeps the lower index
        // when two spheres tie.
        for (const double sign : {-1.0, 1.0})
            if (const double t = -b + sign * std::sqrt(b * b - c); t > 0.0 && t < nearest.t)
                nearest = {i, t, sign < 0.0 ? HitKind::front : HitKind::back};
    }
    return nearest;
}

TEST(SphereTree, FindsTheNearestSurfaceOfRestingAndMovingSpheres) {
    const test::ThreadPool pool;
    test::Random random;
    MemoryParticleReader system(random.points(600));
    for (float& size : system.sizes) size = random.uniform(0.01f, 0.06f);
    // Spheres whose index is a multiple of 6 rest, the other multiples of 3 move along y, and the
    // remainder move in random directions. One tree thus holds resting and moving spheres
    // together.
    for (int i = 0; i < 600; ++i)
        system.velocities.push_back(i % 3 == 0 ? Vector(0, 0.2f * (i % 2), 0) : random.direction() * 0.3f);

    for (const bool moving : {false, true}) {
        ParticleBuilder scene(ParticleMode::bubbles);
        scene.shader.params.motionBlurOn = moving;
        // A length of 0.5 centred on 0.25 opens the shutter from frame 0 to 0.5, so ray time 0 to
        // 1 stands for 0.5 * time frames in the brute-force search.
        scene.shader.params.shutterLength = 0.5f;
        scene.shader.params.shutterCentre = 0.25f;
        build(scene, system);
        EXPECT_EQ(scene.sphereTree.isMoving(), moving);
        EXPECT_TRUE(scene.shader.flags.has(ShaderFlag::gridSetUp));
        const Box& bounds = scene.sphereTree.bounds();
        EXPECT_EQ(scene.shader.gridBox, bounds.widened(0.001f * length(bounds.size())));

        for (int i = 0; i < 500; ++i) {
            const float time = random.uniform();
            const ZorKDTree::Ray unitRay(random.point(), random.direction());
            const Hit expected = nearestByBruteForce(system, unitRay, moving ? 0.5f * time : 0.0f);
            // The tree gets a direction of length 2 to show that it needs no unit vector. Its tmax
            // counts in that length: a surface 0.6 away gives 0.3, hence the factor 2 in the check
            // below.
            ZorKDTree::Ray ray(unitRay.origin, unitRay.direction * 2.0f);
            HitKind kind = HitKind::none;
            ASSERT_EQ(scene.sphereTree.traceRay(ray, nullptr, time, &kind), expected.sphere);
            ASSERT_EQ(kind, expected.kind);
            // After a miss the expected distance is infinite and cannot be compared.
            if (kind == HitKind::none) continue;
            ASSERT_NEAR(2.0f * ray.tmax, expected.t, 1e-4);
        }
    }
}

/// Accepts every hit, and so sends a ray through the general query of the tree.
struct AcceptEveryHit : ZorKDTree::TraverseControl {};

TEST(SphereTree, RaysFindWhatTheGeneralQueryFindsAndKeepTheFirstOfTiedSpheres) {
    // Every fifth sphere has a copy at the end of the list: a ray that meets one meets both at the same
    // distance, and keeps the one listed first.
    constexpr int originals = 4000;
    const test::ThreadPool pool;
    test::Random random(3);
    MemoryParticleReader system(random.points(originals), 0.02f);
    // The copies take the indices from 4000 on: sphere 5, for example, comes again as 4001. Any
    // result of 4000 or more therefore means that a tie went to the later sphere.
    for (int i = 0; i < originals; i += 5) {
        system.positions.push_back(system.positions[i]);
        system.sizes.push_back(system.sizes[i]);
    }

    for (const bool moving : {false, true}) {
        ParticleBuilder scene(ParticleMode::bubbles);
        scene.shader.params.motionBlurOn = moving;
        build(scene, system);
        int hits = 0;
        for (int trial = 0; trial < 3000; ++trial) {
            // Origins reach past the unit cube, so rays start both outside and among the spheres.
            // Every fourth ray also has a tmin of 0.05, which must rule out the same hits in both
            // queries.
            const ZorKDTree::Ray start(random.point(-0.2f, 1.2f),
                                       random.direction() * random.uniform(0.5f, 2.0f),
                                       trial % 4 ? 0.0f : 0.05f);
            ZorKDTree::Ray ray = start, general = start;
            HitKind kind = HitKind::none, generalKind = HitKind::none;
            AcceptEveryHit control;
            const int sphere = scene.sphereTree.traceRay(ray, nullptr, 0.3f, &kind);
            ASSERT_EQ(sphere, scene.sphereTree.traceRay(general, &control, 0.3f, &generalKind)) << trial;
            ASSERT_EQ(kind, generalKind) << trial;
            // The distances must be identical, not just close, since both queries should end at
            // the same surface.
            ASSERT_EQ(ray.tmax, general.tmax) << trial;
            ASSERT_LT(sphere, originals) << trial;
            hits += sphere != ZorKDTree::noObject;
        }
        // Guards against a test that passes because nearly all rays miss.
        EXPECT_GT(hits, 1000);
    }
}

TEST(SphereTree, RunningOutOfMemoryLeavesAnEmptyTreeOrOneThatRaysWalkUnpacked) {
    ParticleBuilder scene(ParticleMode::bubbles);
    test::Random random;
    MemoryParticleReader system(random.points(300), 0.05f);
    scene.collect(system);
    // The brute-force search reads a velocity for each sphere, so resting spheres need zero
    // entries too.
    system.velocities.assign(system.positions.size(), Vector{});
    std::vector<ZorKDTree::Ray> rays;
    for (int i = 0; i < 40; ++i) rays.emplace_back(random.point(), random.direction());

    int unpackedBuilds = 0;
    test::failEachAllocation([&](const test::HeapFault& fault) {
        const bool built = scene.sphereTree.buildOver(scene.spheres, {}, scene.shader);
        EXPECT_EQ(scene.sphereTree.bounds().isEmpty(), !built);
        // A build may fail only if an allocation was really refused.
        EXPECT_TRUE(built || fault.struck());
        // Counts the builds that succeed although a refusal struck, which are the ones that leave
        // the tree unpacked.
        unpackedBuilds += built && fault.struck();
        // Each ray is copied, because tracing shortens its tmax and the same rays serve again for
        // the next refusal.
        for (ZorKDTree::Ray ray : rays) {
            const int expected = built ? nearestByBruteForce(system, ray, 0.0f).sphere : ZorKDTree::noObject;
            ASSERT_EQ(scene.sphereTree.traceRay(ray), expected);
        }
        scene.sphereTree.clear();
    });
    EXPECT_GT(unpackedBuilds, 0) << "no refusal came after the tree was built";
}

TEST(SphereTree, WithAnyHitOnlyAnExitCountsBeyondTheBestDistance) {
    ParticleBuilder scene(ParticleMode::spheres);
    build(scene, MemoryParticleReader({{0, 0, 0}, {5, 0, 0}}));
    // The ray starts at the centre of sphere 0 and ends at 0.5, short of that sphere's exit at 1
    // and of sphere 1's entry at 4. With anyHit set, only the exit counts, and it moves tmax out
    // to 1.
    ZorKDTree::Ray ray({0, 0, 0}, {1, 0, 0}, 0.0f, 0.5f);
    EXPECT_EQ(scene.sphereTree.intersectObject(0, ray, 0.0f), HitKind::none);
    scene.sphereTree.anyHit = true;
    EXPECT_EQ(scene.sphereTree.intersectObject(1, ray, 0.0f), HitKind::none);
    EXPECT_EQ(scene.sphereTree.intersectObject(0, ray, 0.0f), HitKind::back);
    EXPECT_EQ(ray.tmax, 1.0f);
}

TEST(SphereTree, APointBelongsToTheSphereThatHoldsItMostDeeply) {
    ParticleBuilder scene(ParticleMode::mergedSpheres);
    EXPECT_EQ(scene.findContainingParticle({}), -1);
    build(scene, MemoryParticleReader({{0, 0, 0}, {1, 0, 0}}));
    // At 0.4 the point is 0.6 deep in sphere 0 and 0.4 deep in sphere 1. The tie at 0.5 goes to
    // the lower index, and the point at 2.0, exactly on a surface, is in neither.
    for (const auto& [x, sphere] : {std::pair{0.4f, 0}, {0.5f, 0}, {0.6f, 1}, {2.0f, -1}, {9.0f, -1}})
        EXPECT_EQ(scene.findContainingParticle({x, 0, 0}), sphere) << x;
    // The weight changes without a new build, so the lookup has to read it from the sphere itself.
    scene.spheres[1].weight = 2.0f;
    EXPECT_EQ(scene.findContainingParticle({0.4f, 0, 0}), 1);
}

TEST(PointTree, GivesTheShaderTheSpacingOfThePoints) {
    std::vector<Vector> lattice;
    for (int i = 0; i < 512; ++i) lattice.push_back(Vec3i(8).cellAt(i).toVector() * 0.25f);
    // The lattice has its points 0.25 apart and the pair 0.5. A single point has no neighbour to
    // measure, so its step is 1.
    const std::pair<std::vector<Vector>, float> cases[] = {
        {lattice, 0.25f}, {{{1, 2, 3}}, 1.0f}, {{{0, 0, 0}, {0, 0.5f, 0}}, 0.5f}};

    for (const auto& [positions, step] : cases)
        for (const float extraSize : {0.0f, 0.125f}) {
            ParticleBuilder scene(ParticleMode::points);
            scene.ptSizeExtra = extraSize;
            build(scene, MemoryParticleReader(positions));
            EXPECT_FLOAT_EQ(scene.shader.params.rendStep, step);
            EXPECT_FLOAT_EQ(scene.shader.params.rendShadStep, 2.0f * step);
            // In each case the first and last points are opposite corners, so they span the whole
            // box. The extra size widens the box but must not alter the step.
            const Box tight = Box{positions.front(), positions.back()}.widened(extraSize);
            EXPECT_TRUE(test::isNear(scene.shader.gridBox.pmax,
                                     tight.pmax + Vector(0.001f * length(tight.size())), 1e-4f));
            ASSERT_EQ(scene.pointLightRefs.count(), scene.points.count());
            EXPECT_EQ(scene.pointLightRefs.last().get(), LightPointRef::none);
            EXPECT_EQ(scene.steps.direct(), 0u);
        }
}

TEST(PointTree, AStoppedBuildLeavesTheShaderAlone) {
    struct Impatient : VolumeShader {
        // Returning true stops the build, but only for a total of 0x10000, so progress reported
        // with another total goes on.
        bool progressUpdate(int64_t, int64_t total) override { return total == 0x10000; }
    } shader;
    const test::LogCapture log;
    MemoryParticleReader system(test::Random().points(40'000));
    ParticleBuilder scene(ParticleMode::points);
    scene.collect(system);
    // The flag is set beforehand so that the test can see the stopped build drop it.
    shader.flags.set(ShaderFlag::lightCache);
    scene.buildParticleTree(shader);
    EXPECT_TRUE(log.contains("#point tree aborted \n"));
    EXPECT_FALSE(scene.abortRequested() || shader.flags.has(ShaderFlag::gridSetUp));
    // No ref was made for the points that the stopped tree still holds.
    EXPECT_TRUE(scene.pointLightRefs.empty());
    EXPECT_FALSE(shader.flags.has(ShaderFlag::lightCache));
}

TEST(LightPointStore, KeepsItsEntriesWhenAPageCannotBeAdded) {
    LightPointStore store;
    EXPECT_EQ(store.lookup(-1), nullptr);
    for (int i = 0; i < LightPointStore::pageSize; ++i) store.lookup(store.add())->colour.r = i;
    {
        // The refusal lasts only for this block. The failed add must use up no index, so the next
        // one returns 1024, the first entry of the second page.
        const test::HeapFault fault(0);
        EXPECT_EQ(store.add(), -1);
    }
    EXPECT_EQ(store.add(), 1024);
    EXPECT_EQ(store.lookup(1023)->colour.r, 1023.0f);
    store.clear();
    EXPECT_EQ(store.add(), 0);
}

TEST(LightPointStore, ThreadsReadPublishedEntriesWhileOthersAdd) {
    constexpr int count = 6000;
    LightPointStore store;
    std::vector<LightPointRef> refs(count);
    const auto light = [&] {
        // Two threads may both find a point empty and add an entry each. Both write the same
        // position, so either may be the one published. The entry is filled before publish, since
        // other threads may read it straight afterwards.
        for (int point = 0; point < count; ++point) {
            if (refs[point].get() == LightPointRef::none) {
                const int32_t entry = store.add();
                store.lookup(entry)->position.x = point;
                refs[point].publish(entry);
            }
            ASSERT_EQ(store.lookup(refs[point].get())->position.x, point);
        }
    };
    // Declared last, the threads are joined before the refs and the store they use are destroyed.
    const std::jthread threads[] = {std::jthread(light), std::jthread(light), std::jthread(light)};
}

} // namespace
