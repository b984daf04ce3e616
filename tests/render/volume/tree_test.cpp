/*
 * Checks a tree of volumes against a plain scan of the same volumes. A crowd is filled by populate
 * or lineUp, the tree is built by the first query or by ensureBuilt, and a finder then answers
 * rays that expectQueriesMatchScan compares with the scan. Other tests pin down what a comparison
 * cannot show: limits on the results, races, failed allocations, calls to an owner manager and the
 * dumped boxes. Checks that follow worker threads need those threads joined first.
 */
#include "render/volume/tree/build.h"
#include "render/volume/tree/obj_dump.h"
#include "render/volume/tree/queries.h"
#include "render/volume/tree/quicksort.h"
#include "tests/support/folders.h"
#include "tests/support/heap_faults.h"
#include "tests/support/random.h"
#include "tests/support/volume_crowd.h"

#include <functional>
#include <set>
#include <sstream>
#include <thread>

using BuildMode = QNDTree::BuildMode;
using test::VolumeCrowd;

namespace {

constexpr BuildMode allModes[] = {BuildMode::binned, BuildMode::morton, BuildMode::midpoint};
constexpr auto bothQueries = {&QNDVolumeFinder::findVolumesOnRay, &QNDVolumeFinder::findVolumesOnRayLarge};
constexpr Vector alongX(1, 0, 0);

using Crossings = std::multiset<std::tuple<float, float, VolumeShader*>>;

// A multiset ignores the order of the entries but still counts duplicates, so a volume reported
// twice fails the comparison. The floats are compared exactly.
Crossings crossingsOf(std::span<const VolumeOnRay> entries) {
    Crossings crossings;
    for (const VolumeOnRay& entry : entries) crossings.insert({entry.ray.tMin, entry.ray.tMax, entry.shader});
    return crossings;
}

// Scattered volumes differ in size and rotation, those on a floor share one height, and coincident
// ones have identical boxes that no split can separate.
enum class Layout { scattered, onAFloor, coincident };

// The fixed seed gives the same scene on each run. The extent grows with the cube root of the
// count, which keeps the density even: 1000 volumes get an extent of 20, so a cube 40 wide, or 64
// cubic units for each volume.
void populate(VolumeCrowd& crowd, int count, Layout layout) {
    test::Random random(3);
    const float extent = 2.0f * std::cbrt(static_cast<float>(count));
    for (int i = 0; i < count; ++i) {
        Vector at = layout == Layout::coincident ? Vector{} : random.point(-extent, extent);
        Transform shape = Transform::scaling(Vector(1.5f));
        if (layout == Layout::onAFloor) at.z = 0;
        if (layout == Layout::scattered)
            shape =
                Transform::scaling(random.point(0.5f, 3)).then(Transform::rotation(random.direction(), 1));
        crowd.add(shape.then(Transform::translation(at)));
    }
}

/// Unit cubes along x, added in a shuffled order.
void lineUp(VolumeCrowd& crowd, int count, int cells = 4) {
    // 7919 is prime, so the remainders visit each place once unless the count is a multiple of it.
    // For 5 cubes the order is 0, 4, 3, 2, 1. With a count of 0 the loop body, and so the
    // division, never runs.
    for (int i = 0; i < count; ++i)
        crowd.add(Transform::translation({2.0f * static_cast<float>(i * 7919 % count), 0, 0}), cells);
}

// The thread number also seeds the rays, so a second call with the same number repeats the same
// rays. The crowd must hold at least one volume, as each ray is aimed at one. A failed ASSERT
// leaves this helper but not the test that called it.
void expectQueriesMatchScan(VolumeCrowd& crowd, int thread, int rays) {
    QNDVolumeFinder finder(crowd.tree);
    test::Random random(static_cast<uint32_t>(thread));
    std::vector<VolumeOnRay> expected;
    for (int trial = 0; trial < rays; ++trial) {
        const Vector target =
            crowd.shaders[static_cast<size_t>(random.below(static_cast<int>(crowd.shaders.size())))]
                .gridToWorldOpen.transformPoint(random.point(-2, 6));
        // Every fourth ray runs along an axis, where a division by the direction gives infinities,
        // with a negative one from -0.0.
        const Vector direction = trial % 4 ? random.direction() : Vector(-0.0f, -1, 0);
        const Vector origin = target - direction * 30.0f;
        // The target lies at t = 30, so a limit between 20 and 40 ends every third ray before,
        // near or past it.
        const float tMax = trial % 3 ? 1000.0f : random.uniform(20, 40);
        crowd.scan(origin, direction, 0, tMax, expected);
        for (const auto query : bothQueries)
            ASSERT_EQ(crossingsOf((finder.*query)(origin, direction, 0, tMax, thread)), crossingsOf(expected))
                << "ray " << trial;
        ASSERT_EQ(finder.queryRay(origin, direction, 0, tMax, thread), !expected.empty()) << "ray " << trial;
    }
}

// Each box takes 24 vertices, four for each of six faces, so a new box starts at vertices 0, 24,
// 48 and so on. OBJ indices count from 1, which makes the last index equal the vertex count: 48
// for two boxes, and 0 for a file without any.
std::vector<Box> readBoxes(const std::string& path) {
    std::vector<Box> boxes;
    std::istringstream text(test::readFile(path));
    int vertices = 0, lastIndex = 0;
    for (std::string word; text >> word;) {
        if (Vector p; word == "v" && text >> p.x >> p.y >> p.z) {
            if (vertices++ % 24 == 0) boxes.push_back(Box::empty());
            boxes.back().grow(p);
        }
        if (word == "f") text >> lastIndex >> lastIndex >> lastIndex >> lastIndex;
    }
    EXPECT_EQ(vertices % 24, 0);
    EXPECT_EQ(lastIndex, vertices);
    return boxes;
}

} // namespace

TEST(VolumeTree, QueriesEqualTestingEveryVolume) {
    const std::pair<int, Layout> scenes[] = {{1, Layout::scattered},    {11, Layout::scattered},
                                             {1024, Layout::scattered}, {5000, Layout::scattered},
                                             {300, Layout::onAFloor},   {100, Layout::coincident}};
    for (const BuildMode mode : allModes) {
        for (const auto& [count, layout] : scenes) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", " << count << " volumes");
            VolumeCrowd crowd;
            crowd.tree.buildMode = mode;
            // The odd counts, 1 and 11, run with preallocation, and the even ones without.
            crowd.tree.preallocate = count % 2;
            populate(crowd, count, layout);
            // Thread -1 is no index into buffers of any thread, yet its answers must match too.
            expectQueriesMatchScan(crowd, -1, 30);
            EXPECT_EQ(crowd.tree.root.isLeaf(), count == 1 || layout == Layout::coincident);
            // Halving 5000 volumes down to single ones takes 13 steps, so 30 allows uneven splits
            // but not a long chain.
            EXPECT_LT(crowd.tree.depth, 30);
        }
    }
}

TEST(VolumeTree, TheStepBudgetKeepsTheNearestVolumes) {
    VolumeCrowd crowd;
    // The budget covers 289 volumes, as 289 x 346 = 99,994, while one more would need 100,340.
    crowd.tree.stepBudget = 100'000;
    lineUp(crowd, 2000, 100);
    QNDVolumeFinder finder(crowd.tree);
    for (const auto query : bothQueries) {
        const auto found = (finder.*query)({-1, 0.5f, 0.5f}, alongX, 0, largeFloat, 0);
        ASSERT_EQ(found.size(), 289u); // A diagonal of 100 cells takes 346 half-cell steps.
        // The order matters here: the ray starts at x = -1 and cube i at x = 2i, so entry i must
        // begin at 1 + 2i.
        for (size_t i = 0; i < found.size(); ++i)
            ASSERT_NEAR(found[i].ray.tMin, 1.0f + 2.0f * static_cast<float>(i), 0.01f);
    }
}

TEST(VolumeTree, WindowsShrinkAroundACrowdAndAlwaysEnd) {
    VolumeCrowd dense;
    for (int i = 0; i < 5000; ++i)
        dense.add(Transform::translation({0.01f * static_cast<float>(i * 7919 % 5000), 0, 0}));
    // This far cube stretches the tree to about 5000 units, of which the crowd fills 1 percent, so
    // a window sized by the whole extent would hold far too many volumes.
    dense.add(Transform::translation({5000, 0, 0}));
    const auto nearest =
        QNDVolumeFinder(dense.tree).findVolumesOnRayLarge({-1, 0.5f, 0.5f}, alongX, 0, largeFloat, 0);
    ASSERT_EQ(nearest.size(), 128u);
    // The last of the 128 nearest has index 127 and starts at x = 1.27, which is 2.27 from the
    // origin of the ray.
    EXPECT_NEAR(nearest.back().ray.tMin, 2.27f, 1e-3f);

    VolumeCrowd stacked;
    // These volumes share one entry distance, so no narrower window can part them, and the search
    // has to stop at 128 regardless.
    populate(stacked, 5000, Layout::coincident);
    QNDVolumeFinder finder(stacked.tree);
    // From -1000 the crossing lies near t = 1000, where neighbouring floats are about 0.00006
    // apart, against 0.0000001 near t = 1.
    for (const float start : {-1.0f, -1000.0f})
        EXPECT_EQ(finder.findVolumesOnRayLarge({start, 1, 1}, alongX, 0, largeFloat, 0).size(), 128u);
    for (const auto query : bothQueries) {
        EXPECT_TRUE((finder.*query)({-1, 1, 1}, alongX, 1.5f, 1.5f, 0).empty());
        EXPECT_TRUE((finder.*query)({-1, 1, 1}, alongX, 2, 1, 0).empty());
        // With NaN there is no right answer to compare, so the test asks that the query returns
        // and keeps to its limit.
        EXPECT_LE((finder.*query)({NAN, 1, 1}, Vector(NAN), 0, NAN, 0).size(), 128u);
    }
}

TEST(VolumeTree, SettingsLimitOrPreventTheHierarchy) {
    for (const BuildMode mode : allModes) {
        VolumeCrowd crowd;
        crowd.tree.buildMode = mode;
        crowd.tree.maxDepth = 3;
        populate(crowd, 200, Layout::scattered);
        expectQueriesMatchScan(crowd, 0, 10);
        // Three levels leave room for the root and its two children as split nodes, with four
        // leaves below them sharing the 200 volumes.
        EXPECT_EQ(crowd.tree.nodes.count(), 3);
    }
    for (const int count : {0, 5}) {
        VolumeCrowd crowd;
        // This mode yields no hierarchy: the queries find nothing among five volumes, just as
        // among none, and that does not count as a failure.
        crowd.tree.buildMode = BuildMode{4};
        lineUp(crowd, count);
        QNDVolumeFinder finder(crowd.tree);
        for (const auto query : bothQueries)
            EXPECT_TRUE((finder.*query)({-1, 0.5f, 0.5f}, alongX, 0, 99, 0).empty());
        EXPECT_FALSE(finder.queryRay({-1, 0.5f, 0.5f}, alongX, 0, 99, 0));
        EXPECT_FALSE(crowd.tree.failed);
    }
}

TEST(VolumeTree, RacingFirstQueriesBuildOnce) {
    VolumeCrowd crowd;
    crowd.tree.threadCount = 8;
    populate(crowd, 500, Layout::scattered);
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 8; ++thread)
        threads.emplace_back([&crowd, thread] { expectQueriesMatchScan(crowd, thread, 20); });
    // Destroying a jthread joins it, so the checks below see finished work.
    threads.clear();
    EXPECT_EQ(crowd.tree.buildCount, 500);
    // Thread 7 repeats the rays it has already traced, so its buffers have the size they need.
    EXPECT_EQ(test::countAllocations([&] { expectQueriesMatchScan(crowd, 7, 20); }), 0);
}

TEST(VolumeTree, ThreadsBeyondItsCountAreAnsweredAndSpoilNothing) {
    for (const bool preallocate : {false, true}) {
        SCOPED_TRACE(preallocate ? "preallocated" : "buffers at first query");
        VolumeCrowd crowd;
        crowd.tree.threadCount = 2;
        crowd.tree.preallocate = preallocate;
        populate(crowd, 300, Layout::scattered);
        std::vector<std::jthread> threads;
        // Two of these numbers lie within the count of 2, and two beyond it.
        for (const int thread : {0, 1, 2, 9})
            threads.emplace_back([&crowd, thread] { expectQueriesMatchScan(crowd, thread, 20); });
        threads.clear();
        EXPECT_FALSE(crowd.tree.failed);
        EXPECT_EQ(test::countAllocations([&] { expectQueriesMatchScan(crowd, 1, 5); }), 0);
    }

    VolumeCrowd crowd;
    lineUp(crowd, 12);
    // Building first keeps the failed allocations below to those that the query itself makes.
    ASSERT_TRUE(ensureBuilt(crowd.tree));
    constexpr int beyond = 3;
    const std::function<bool(QNDVolumeFinder&)> answersRight[] = {
        [](QNDVolumeFinder& finder) {
            return finder.findVolumesOnRay({-1, 0.5f, 0.5f}, alongX, 0, 99, beyond).size() == 12;
        },
        [](QNDVolumeFinder& finder) {
            return finder.findVolumesOnRayLarge({-1, 0.5f, 0.5f}, alongX, 0, 99, beyond).size() == 12;
        },
        [](QNDVolumeFinder& finder) {
            return finder.queryRay({-1, 0.5f, 0.5f}, alongX, 0, 99, beyond);
        },
    };
    for (const auto& query : answersRight) {
        test::failEachAllocation([&](const test::HeapFault& fault) {
            QNDVolumeFinder finder(crowd.tree);
            const bool answered = query(finder);
            // Exactly one must hold: either an allocation failed, or the answer is right.
            EXPECT_NE(answered, fault.struck());
            EXPECT_FALSE(crowd.tree.failed) << "a shortage of one thread's own buffers failed the tree";
        });
    }
}

TEST(VolumeTree, OwnersAreLoadedAroundTestsAndHeldAfterHits) {
    struct Manager final : PrimitiveOwnerManager {
        void load(int32_t, PrimitiveOwner&) override { calls += "load "; }
        void unload(int32_t, PrimitiveOwner&) override { calls += "unload "; }
        bool isReady(PrimitiveOwner&) override { return false; }
        void hold(int32_t, PrimitiveOwner&) override { calls += "hold "; }
        void unhold(int32_t, PrimitiveOwner&) override { calls += "unhold "; }
        bool loadsAreTemporary() override { return temporary; }
        bool temporary = false;
        std::string calls;
    };
    for (const bool temporary : {false, true}) {
        // Declared before the crowd and the finder, the manager outlives both, which may still
        // call it as they are destroyed.
        Manager manager;
        manager.temporary = temporary;
        VolumeCrowd crowd;
        crowd.tree.ownerManager = &manager;
        crowd.tree.defaultOwner.dynamicData = &manager;
        lineUp(crowd, 1);
        QNDVolumeFinder finder(crowd.tree);
        finder.findVolumesOnRay({-1, 0.5f, 0.5f}, alongX, 0, 9, 0);
        finder.queryRay({-1, 0.5f, 0.5f}, alongX, 0, 9, 0);
        // The log spans both queries. Hold appears once although both hit the volume, and
        // temporary loads add a second pair of load and unload.
        EXPECT_EQ(manager.calls, temporary ? "load unload load unload hold " : "load unload hold ");
    }
}

TEST(VolumeTree, RunningOutOfMemoryIsReported) {
    for (const BuildMode mode : allModes) {
        test::failEachAllocation([mode](const test::HeapFault&) {
            VolumeCrowd crowd;
            crowd.tree.buildMode = mode;
            crowd.tree.preallocate = mode == BuildMode::morton;
            size_t added = 0;
            for (int i = 0; i < 5; ++i)
                added += crowd.add(Transform::translation({2.0f * static_cast<float>(i), 0, 0}));
            const size_t found =
                QNDVolumeFinder(crowd.tree).findVolumesOnRay({-1, 0.5f, 0.5f}, alongX, 0, 99, 0).size();
            // A failed tree finds nothing rather than a part, and otherwise the ray meets each
            // volume whose add succeeded.
            EXPECT_EQ(found, crowd.tree.failed ? 0 : added);
            EXPECT_EQ(crowd.tree.enabled, crowd.tree.built);
        });
    }
}

TEST(VolumeTree, DumpShowsEachLevelInsideTheOneAbove) {
    // The prefix holds printf conversions, so the files below are found under these names only if
    // the path is written literally.
    const std::string prefix = test::scratchPath("%s%n");
    VolumeCrowd crowd;
    crowd.tree.dumpPath = prefix.c_str();
    populate(crowd, 40, Layout::scattered);
    ASSERT_TRUE(ensureBuilt(crowd.tree));

    EXPECT_EQ(test::readFile(prefix + "_1.obj").substr(0, 10), "# Vertices");
    EXPECT_TRUE(readBoxes(prefix + "_1.obj").empty());
    std::vector<Box> parents = readBoxes(prefix + "_0.obj");
    int64_t total = 0;
    // The file of level 1 has no boxes, so level 2 is checked against the box of level 0.
    for (int level = 2; level <= crowd.tree.depth; ++level) {
        const std::vector<Box> boxes = readBoxes(prefix + "_" + std::to_string(level) + ".obj");
        for (const Box& box : boxes)
            EXPECT_TRUE(std::any_of(parents.begin(), parents.end(), [&](const Box& parent) {
                return parent.widened(2e-4f).contains(box.pmin) && parent.widened(2e-4f).contains(box.pmax);
            }));
        total += std::ssize(boxes);
        parents = boxes;
    }
    // Each node contributes the boxes of its two children, so 39 nodes would give 78. The root's
    // own box is not in this sum.
    EXPECT_EQ(total, 2 * crowd.tree.nodes.count());

    VolumeCrowd unwritable;
    unwritable.tree.dumpPath = "/no/such/folder/tree";
    lineUp(unwritable, 3);
    EXPECT_TRUE(ensureBuilt(unwritable.tree));

    // A child that holds nothing has no box to show.
    QNDTree halfEmpty;
    QNDTree::Node root{{QNDTree::NodeRef(), QNDTree::NodeRef(0, 1)}, {Box::empty(), {Vector(1), Vector(2)}}};
    halfEmpty.root = QNDTree::NodeRef(&root);
    halfEmpty.depth = 2;
    const std::string halfPrefix = test::scratchPath("half_empty");
    dumpTreeToOBJ(halfEmpty, halfPrefix.c_str());
    const std::vector<Box> children = readBoxes(halfPrefix + "_2.obj");
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].pmax, Vector(2));
    // The node is destroyed before the tree, which must not keep a pointer to it.
    halfEmpty.root = {};
}

TEST(VolumeTree, QuicksortOrdersAnyKeys) {
    test::Random random;
    for (int size = 0; size < 200; ++size) {
        std::vector<int> keys(static_cast<size_t>(size));
        // Every third size draws from just three values, so that long runs of equal keys are
        // sorted too. Sizes 0 and 1 are included.
        for (int& key : keys) key = random.below(size % 3 ? 1000 : 3);
        std::vector<int> expected = keys;
        std::sort(expected.begin(), expected.end());
        quicksortBy(std::span(keys), [](int key) { return key; });
        ASSERT_EQ(keys, expected);
    }
}
