/*
 * Tests the tree by comparing its answers with plain loops over all objects. One scene type
 * supplies boxes, centres, transforms and ray hits to the tree, and the helpers send the same
 * random rays, points and cones through both the tree and a loop that applies the same tests to
 * each object. Scenes are filled first, then built, then queried. Further tests cover the shape of
 * the tree, its packed copy, progress and stopping, building on several threads, and running out
 * of memory.
 */
#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "foundation/zorutils/kd_tree/ray_walk.h"

#include "tests/support/heap_faults.h"
#include "tests/support/random.h"
#include "tests/support/thread_pool.h"

#include <functional>
#include <thread>

using ZORUtils::ZorKDTree;
using Mode = ZorKDTree::Mode;
using Threads = ZorKDTree::Threads;
using HitKind = ZorKDTree::HitKind;

namespace {

/// Each object is the unit sphere under a transform.
struct Ellipsoids : ZorKDTree {
    // Transforms the cube around the unit sphere, so the box always encloses the ellipsoid but can
    // be larger than needed when the shape is rotated.
    Box getBBox(int i) const override { return shapes[i].transformBox({Vector(-1), Vector(1)}); }
    Vector getCenter(int i) const override { return shapes[i].offset; }
    Transform getTransform(int i) const override { return shapes[i]; }
    // Returning true asks the build to stop. Without a callback it runs to its end.
    bool reportProgress(int progress) override { return onProgress && onProgress(progress); }

    HitKind intersectObject(int i, Ray& ray, float) const override {
        // The ray moves into the space where the object is a unit sphere. The direction is not
        // normalized afterwards, so t means the same in both spaces and can be compared with the
        // ray's own limits.
        const Vector o = inverses[i].transformPoint(ray.origin),
                     d = inverses[i].transformVector(ray.direction);
        // This is a quarter of the discriminant, since |d|^2 - |o x d|^2 equals (o.d)^2 - |d|^2
        // (|o|^2 - 1). For o = (0, 0, -3) and d = (0, 0, 1) it is 1, which gives t = 2 in front
        // and t = 4 at the back.
        const float room = lengthSqr(d) - lengthSqr(cross(o, d));
        // Written as a negation so that NaN counts as a miss too.
        if (!(room >= 0)) return HitKind::none;
        // The front root is the smaller one and has to be tried first. The back is reported when
        // the front lies outside the limits, as for a ray that starts inside.
        for (const HitKind kind : {HitKind::front, HitKind::back}) {
            const float t = (-dot(o, d) + (kind == HitKind::front ? -1 : 1) * std::sqrt(room)) / lengthSqr(d);
            // The limits are exclusive, so meeting an object again in another leaf gives no second
            // hit at the same t.
            if (!(t > ray.tmin && t < ray.tmax)) continue;
            // Shortening the ray makes later objects count only if they are nearer.
            ray.tmax = t;
            return kind;
        }
        return HitKind::none;
    }

    // Both lists grow together because intersectObject uses one index for both.
    void add(const Transform& shape) {
        shapes.push_back(shape);
        inverses.push_back(shape.inverse());
    }
    void addSphere(const Vector& center, float radius) {
        add(Transform::scaling(Vector(radius)).then(Transform::translation(center)));
    }
    void addCloud(int count, float radius) {
        test::Random random(7);
        while (count-- > 0) addSphere(random.point(), radius);
    }
    int count() const { return static_cast<int>(shapes.size()); }
    bool make(Mode mode, Threads threads = Threads::one) { return build(count(), mode, threads); }

    std::vector<Transform> shapes, inverses;
    std::function<bool(int)> onProgress;
};

// Visits a node before its children, and the first child before the second, so equal trees give
// equal sequences.
void forEachNode(const ZorKDTree::KDNode& node, const std::function<void(const ZorKDTree::KDNode&)>& visit) {
    visit(node);
    if (node.isLeaf()) return;
    forEachNode(node.child(0), visit);
    forEachNode(node.child(1), visit);
}

/// Every split and every leaf's list, in tree order.
std::vector<float> describe(const ZorKDTree& tree) {
    std::vector<float> words;
    forEachNode(tree.root(), [&](const ZorKDTree::KDNode& node) {
        words.insert(words.end(), {static_cast<float>(node.axis), node.split});
        // Object indices are stored as floats, which is exact up to 2^24 and so enough for the
        // scenes here.
        if (node.isLeaf()) words.insert(words.end(), node.objects().begin(), node.objects().end());
    });
    return words;
}

/// Rejects every third object.
struct Choosy : ZorKDTree::TraverseControl {
    // The choice depends on the index alone, so a plain loop can leave out the same objects
    // without knowing the order in which the tree offers them.
    bool rejectHit(int object, float, ZorKDTree::HitDetail) override { return object % 3 == 0; }
};

using PackedTree = ZORUtils::kd::PackedTree;
using Trace = std::function<int(ZorKDTree::Ray&, ZorKDTree::TraverseControl*, HitKind*)>;

/// Traces a ray through the packed copy of `tree`, with what a control asks of the tree's own query.
int tracePacked(const Ellipsoids& tree, const PackedTree& packed, ZorKDTree::Ray& ray,
                ZorKDTree::TraverseControl* control, HitKind* kind) {
    struct Query {
        void operator()(const PackedTree::Node& leaf) {
            // A packed leaf holds no list of its own, only a range in the object list shared by
            // the whole tree.
            for (const int object : packed.objects().subspan(leaf.first(), leaf.count())) {
                // intersectObject shortens the ray before the control has its say. Without putting
                // the old limit back, a rejected hit would hide accepted objects behind it.
                const float tmax = ray.tmax;
                const HitKind found = tree.intersectObject(object, ray, 0);
                if (found == HitKind::none) continue;
                if (control && control->rejectHit(object, ray.tmax, ZorKDTree::HitDetail(found))) {
                    ray.tmax = tmax;
                    continue;
                }
                hit = object;
                *kind = found;
            }
        }
        const Ellipsoids& tree;
        const PackedTree& packed;
        ZorKDTree::Ray& ray;
        ZorKDTree::TraverseControl* control;
        HitKind* kind;
        int hit = ZorKDTree::noObject;
    } query{tree, packed, ray, control, kind};
    ZORUtils::kd::RayWalk<Query, PackedTree::Node>(ray, query).walk(&packed.root());
    return query.hit;
}

// Uses the tree's own traceRay unless another way of tracing is given.
void expectRaysMatchBruteForce(const Ellipsoids& tree, const Trace& trace = {}) {
    test::Random random;
    int hits = 0;
    for (int trial = 0; trial < 300; ++trial) {
        // Every fifth ray runs along y, with a negative zero in x and a positive one in z, to
        // cover divisions by zero of either sign. The others have length 3, so t is not a
        // distance.
        const Vector direction =
            trial % 5 == 0 ? Vector(-0.0f, trial % 2 ? 1.0f : -2.0f, 0.0f) : random.direction() * 3.0f;
        const ZorKDTree::Ray start(random.point(-0.1f, 1.1f), direction, 0.01f,
                                   trial % 3 ? largeFloat : 0.1f);
        // Odd trials use a control that rejects objects, and the loop below skips the same ones.
        const bool choosy = trial % 2;
        ZorKDTree::Ray expected = start, ray = start;
        HitKind expectedKind = HitKind::none, kind = HitKind::none;
        for (int i = 0; i < tree.count(); ++i) {
            if (choosy && i % 3 == 0) continue;
            if (const HitKind found = tree.intersectObject(i, expected, 0); found != HitKind::none)
                expectedKind = found;
        }
        Choosy control;
        ZorKDTree::TraverseControl* const steer = choosy ? &control : nullptr;
        hits +=
            (trace ? trace(ray, steer, &kind) : tree.traceRay(ray, steer, 0, &kind)) != ZorKDTree::noObject;
        // Exact equality is right here, because both sides get t from the same intersectObject.
        ASSERT_EQ(ray.tmax, expected.tmax) << "ray " << trial;
        ASSERT_EQ(kind, expectedKind) << "ray " << trial;
    }
    // Keeps the test from passing on rays that nearly all miss.
    EXPECT_GT(hits, 30);
}

void expectNearestMatchBruteForce(const Ellipsoids& tree) {
    test::Random random;
    for (int trial = 0; trial < 100; ++trial) {
        const Vector point = random.point(-0.2f, 1.2f);
        // The large radius is meant to reach everything, and its square, 1e34, is still finite in
        // a float.
        const float radius = trial % 2 ? 1e17f : 0.1f;
        // Leaves out an object from the leaf around the point, which is likely to be among the
        // nearest ones.
        ZorKDTree::Skip skip(tree.findLeaf(point).objects().front());
        std::vector<float> expected;
        for (int i = 0; i < tree.count(); ++i)
            if (const float d = tree.distanceSq(i, point); d <= radius * radius && i != skip.index)
                expected.push_back(d);
        std::sort(expected.begin(), expected.end());
        // Asks for 1 to 12 objects, which is also the size of the results array. The small radius
        // may yield fewer.
        const int wanted = 1 + trial % 12;
        expected.resize(std::min<size_t>(expected.size(), wanted));

        ZorKDTree::PT results[12];
        // The returned count becomes the size of the vector, whose elements are then filled from
        // the results.
        std::vector<float> found(tree.findNearest(point, results, wanted, radius, &skip));
        std::transform(results, results + found.size(), found.begin(),
                       [](auto entry) { return entry.distSq; });
        // Results are not expected in order, and comparing distances instead of indices leaves the
        // choice between equally near objects open.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, expected) << "point " << trial;
    }
}

// Records what a cone query offers and rejects all of it, so no accepted hit shortens the ray and
// hides later objects.
struct Collector : ZorKDTree::TraverseControl {
    explicit Collector(const ZorKDTree::Ray& ray) : ray(ray) {}
    bool rejectHit(int object, float t, ZorKDTree::HitDetail) override {
        // Offers outside the ray's limits are tolerated but not recorded. An object offered twice
        // within them would show up as a duplicate.
        if (t > ray.tmin && t <= ray.tmax) offered.push_back(object);
        return true;
    }
    const ZorKDTree::Ray& ray;
    std::vector<int> offered;
};

/// Returns how many objects lie in the cone.
size_t expectConeMatchesBruteForce(const Ellipsoids& tree, ZorKDTree::Ray ray) {
    std::vector<int> expected;
    float nearest = ray.tmax;
    for (int i = 0; i < tree.count(); ++i) {
        const Vector offset = tree.getCenter(i) - ray.origin;
        // t is where the centre projects onto the axis. With direction (2, 0, 0) and offset (6, 1,
        // 0) it is 12 / 4 = 3, and the centre lies 1 away from the axis.
        const float t = dot(offset, ray.direction) * ray.invLenSq;
        // The start is exclusive and the end inclusive. Squaring the radius makes a negative one
        // count like its absolute value.
        if (t <= ray.tmin || t > ray.tmax || lengthSqr(offset - ray.direction * t) > sqr(ray.coneRadius(t)))
            continue;
        expected.push_back(i);
        nearest = std::min(nearest, t);
    }
    Collector collector(ray);
    // The rejecting query has to come first, while the ray still has its full length. The query
    // without a control then accepts hits and brings tmax down to the nearest one.
    EXPECT_EQ(tree.traceCone(ray, &collector), ZorKDTree::noObject);
    std::sort(collector.offered.begin(), collector.offered.end());
    EXPECT_EQ(collector.offered, expected);
    EXPECT_EQ(tree.traceCone(ray) == ZorKDTree::noObject, expected.empty());
    EXPECT_EQ(ray.tmax, nearest);
    return expected.size();
}

} // namespace

TEST(KDTree, RaysFindTheNearestAcceptedHit) {
    for (const Mode mode : {Mode::boxes, Mode::transformed}) {
        Ellipsoids tree;
        tree.addCloud(1500, 0.03f);
        ASSERT_TRUE(tree.make(mode));
        expectRaysMatchBruteForce(tree);
    }
}

TEST(KDTree, APackedCopyFindsTheSameHits) {
    Ellipsoids tree;
    tree.addCloud(1500, 0.03f);
    ASSERT_TRUE(tree.make(Mode::boxes));
    PackedTree packed;
    ASSERT_TRUE(packed.pack(tree.root()));
    expectRaysMatchBruteForce(tree,
                              [&](ZorKDTree::Ray& ray, ZorKDTree::TraverseControl* control, HitKind* kind) {
                                  return tracePacked(tree, packed, ray, control, kind);
                              });
}

TEST(KDTree, RaysWalkVeryDeepTrees) {
    // Three small spheres on each axis and one on the diagonal at each of a run of scales, each scale so
    // far beyond the ones below that a split peels off one or two: a ray along the diagonal crosses some
    // forty splits, and meets the first diagonal sphere that is larger than its distance from the diagonal.
    constexpr int scales = 26;
    Ellipsoids tree;
    std::vector<float> positions;
    // The factor grows with each scale: 1.2 * 7 = 8.4 after the first, 1.2 * 8 = 9.6 after the
    // second. The positions end near 1e17, whose square still fits in a float.
    for (float position = 1e-16f; positions.size() < scales;
         position *= 1.2f * static_cast<float>(positions.size() + 6)) {
        positions.push_back(position);
        for (int axis = 0; axis < 3; ++axis)
            for (int copy = 0; copy < 3; ++copy) {
                Vector centre{};
                centre[axis] = position;
                tree.addSphere(centre, position * 0.01f);
            }
        // The diagonal sphere is the tenth of its scale, so its index is scale * 10 + 9.
        tree.addSphere(Vector(position), position * 0.3f);
    }
    ASSERT_TRUE(tree.make(Mode::boxes));
    int depth = 0;
    // The function calls itself through the captured reference, so it needs a named std::function.
    const std::function<void(const ZorKDTree::KDNode&, int)> measure = [&](const ZorKDTree::KDNode& node,
                                                                           int level) {
        depth = std::max(depth, level);
        if (node.isLeaf()) return;
        measure(node.child(0), level + 1);
        measure(node.child(1), level + 1);
    };
    measure(tree.root(), 0);
    // The rays below are only a test of deep walks if the tree really is this deep.
    ASSERT_GT(depth, 40);
    PackedTree packed;
    ASSERT_TRUE(packed.pack(tree.root()));

    for (int nearest = 0; nearest < scales; ++nearest) {
        const float scale = positions[nearest];
        // The shift (0.1, -0.1, 0) is perpendicular to the diagonal, so the ray passes it at a
        // distance of 0.14 * scale. The diagonal sphere of this scale has radius 0.3 * scale and
        // is hit. The next smaller one has at most 0.3 / 8.4 = 0.036 * scale and is missed.
        const ZorKDTree::Ray start(Vector(-scale) + Vector(0.1f, -0.1f, 0.0f) * scale, Vector(1));
        ZorKDTree::Ray expected = start, ray = start;
        HitKind expectedKind = HitKind::none, kind = HitKind::none;
        int expectedObject = ZorKDTree::noObject;
        for (int i = 0; i < tree.count(); ++i)
            if (const HitKind found = tree.intersectObject(i, expected, 0); found != HitKind::none) {
                expectedKind = found;
                expectedObject = i;
            }
        // Confirms the layout of the scene by the plain loop before the tree is judged by it.
        ASSERT_EQ(expectedObject, nearest * 10 + 9);
        EXPECT_EQ(tree.traceRay(ray, nullptr, 0, &kind), expectedObject) << nearest;
        EXPECT_EQ(ray.tmax, expected.tmax);
        EXPECT_EQ(kind, expectedKind);

        // Needs a fresh copy, because the trace above has shortened its ray.
        ZorKDTree::Ray packedRay = start;
        HitKind packedKind = HitKind::none;
        EXPECT_EQ(tracePacked(tree, packed, packedRay, nullptr, &packedKind), expectedObject) << nearest;
        EXPECT_EQ(packedRay.tmax, expected.tmax);
        EXPECT_EQ(packedKind, expectedKind);
    }
}

TEST(KDTree, LongDiagonalObjectsAreSplitByAPlane) {
    Ellipsoids tree;
    test::Random random;
    // Both vectors are perpendicular to (1, 1, 1), the long direction of the objects. Their boxes
    // overlap heavily, so splits along x, y or z separate little, while a slanted plane can pass
    // between the objects.
    const Vector u = normalize(Vector(1, -1, 0)), v = normalize(Vector(1, 1, -2));
    for (int i = 0; i < 400; ++i)
        tree.add({{u * 0.01f, v * 0.01f, Vector(0.6f)},
                  Vector(0.5f) + u * random.uniform(-0.4f, 0.4f) + v * random.uniform(-0.4f, 0.4f)});
    ASSERT_TRUE(tree.make(Mode::transformed));
    EXPECT_EQ(tree.root().axis, ZorKDTree::KDNode::planeAxis);
    expectRaysMatchBruteForce(tree);
    PackedTree packed;
    // A tree with plane splits can't be packed: pack reports failure and leaves the copy empty.
    EXPECT_FALSE(packed.pack(tree.root()));
    EXPECT_TRUE(packed.empty());
    for (int i = 0; i < tree.count(); ++i) {
        // The point lies inside the object near its tip, far from its centre, so an object must be
        // listed in the leaves it reaches and not only in the one around its centre.
        const auto objects = tree.findLeaf(tree.shapes[i].transformPoint({0, 0, 0.9f})).objects();
        EXPECT_EQ(std::count(objects.begin(), objects.end(), i), 1);
    }
}

TEST(KDTree, NearestObjectsAreListedOnceEach) {
    for (const Mode mode : {Mode::points, Mode::boxes, Mode::transformed}) {
        Ellipsoids tree;
        tree.addCloud(1500, 0.03f);
        ASSERT_TRUE(tree.make(mode));
        expectNearestMatchBruteForce(tree);
        ZorKDTree::PT results[8];
        // The caller provides the array for the results, and the query itself must not use the
        // heap.
        EXPECT_EQ(test::countAllocations([&] { tree.findNearest(Vector(0.5f), results, 8, 1.0f); }), 0);
    }
}

TEST(KDTree, ConesOfferEachObjectOnce) {
    for (const Mode mode : {Mode::points, Mode::boxes}) {
        // A lattice of odd width puts centres exactly on splits.
        Ellipsoids tree;
        for (int i = 0; i < 11 * 11 * 11; ++i)
            tree.addSphere(Vec3i(i % 11, i / 11 % 11, i / 121).toVector(), 0.25f);
        ASSERT_TRUE(tree.make(mode));

        // This one grazes a face, and meets no corner or edge.
        ZorKDTree::Ray grazing({2, 5, 10.5f}, {1, 0, 0}, 0, 4);
        grazing.radius0 = 1;
        // Centres at x = 3, 4, 5 and 6 with y = 5 and z = 10 lie 0.5 from the axis. The one at x =
        // 2 has t = 0 and is excluded, and rows beside them are about 1.12 away.
        EXPECT_EQ(expectConeMatchesBruteForce(tree, grazing), 4u);

        test::Random random;
        for (int trial = 0; trial < 200; ++trial) {
            ZorKDTree::Ray ray(random.point(-2, 12), random.direction() * 2.0f, random.uniform(),
                               random.uniform(1, 9));
            // Start radius and slope may both be negative, so a cone can narrow to nothing and
            // widen again along the ray.
            ray.radius0 = random.uniform(-1, 1);
            ray.slope = random.uniform(-0.3f, 0.3f);
            expectConeMatchesBruteForce(tree, ray);
        }
    }
}

TEST(KDTree, InsideMeansUnderABackSide) {
    Ellipsoids tree;
    // A tree that was never built must answer too.
    EXPECT_FALSE(tree.isInside({}));
    for (int i = 0; i < 64; ++i) tree.addSphere(Vec3i(i % 4, i / 4 % 4, i / 16).toVector(), 0.4f);
    ASSERT_TRUE(tree.make(Mode::boxes));
    test::Random random;
    for (int trial = 0; trial < 500; ++trial) {
        const Vector p = random.point(-0.5f, 3.5f);
        // The spheres don't touch, so only the one at the nearest lattice point can contain p.
        EXPECT_EQ(tree.isInside(p),
                  length(p - Vector(std::round(p.x), std::round(p.y), std::round(p.z))) < 0.4f);
    }
}

TEST(KDTree, SmallOrInseparableSetsStayOneLeaf) {
    struct Case {
        Mode mode;
        int count;
        float spacing, radius;
        bool leaf;
    };
    // Boxes are split from 16 objects on and points from 32. Spheres of radius 100 at a spacing of
    // 1 all overlap and coincident points can't be separated, so those sets stay one leaf whatever
    // their count.
    for (const auto [mode, count, spacing, radius, leaf] : {Case{Mode::boxes, 0, 1, 0.1f, true},
                                                            {Mode::boxes, 15, 1, 0.1f, true},
                                                            {Mode::boxes, 16, 1, 0.1f, false},
                                                            {Mode::boxes, 40, 1, 100, true},
                                                            {Mode::points, 31, 1, 0, true},
                                                            {Mode::points, 32, 1, 0, false},
                                                            {Mode::points, 99, 0, 0, true}}) {
        Ellipsoids tree;
        for (int i = 0; i < count; ++i) tree.addSphere({spacing * static_cast<float>(i), 0, 0}, radius);
        ASSERT_TRUE(tree.make(mode));
        EXPECT_EQ(tree.root().isLeaf(), leaf) << count << " objects";
    }

    // Their mean rounds to the lowest of them, so no point lies below it; they are not coincident.
    Ellipsoids rounded;
    // The mean is about 1 + 2.5e-8, which is less than half a float step above 1.
    for (int i = 0; i < 4000; ++i) rounded.addSphere({1, 0, 0}, 0);
    rounded.addSphere({1.0001f, 0, 0}, 0);
    ASSERT_TRUE(rounded.make(Mode::points));
    EXPECT_TRUE(rounded.root().isLeaf());
    ZorKDTree::PT nearest[1];
    ASSERT_EQ(rounded.findNearest({1.1f, 0, 0}, nearest, 1, 1.0f, nullptr), 1);
    // The one distinct point comes last in the list and must still be found in the large leaf.
    EXPECT_EQ(nearest[0].index, 4000);
}

TEST(KDTree, ProgressAddsUpOverTheUpperLevels) {
    Ellipsoids tree;
    for (int i = 0; i < 16384; ++i) tree.addSphere({static_cast<float>(i), 0, 0}, 0);
    int last = 0;
    // Stores the progress and returns false, so the build goes on.
    tree.onProgress = [&](int progress) { return last = progress, false; };
    ASSERT_TRUE(tree.make(Mode::points));
    EXPECT_EQ(last, ZorKDTree::fullProgress);
}

TEST(KDTree, StoppedBuildsAndBadObjectsLoseNothingFinite) {
    for (const Mode mode : {Mode::points, Mode::boxes, Mode::transformed}) {
        for (const bool stop : {false, true}) {
            Ellipsoids tree;
            // Objects that are not finite stand first and last, so the loop below can leave them
            // out by index.
            tree.addSphere({NAN, 0, 0}, 0.01f);
            // The scene must be large enough for progress to be reported at least once, or the
            // build could not be stopped.
            tree.addCloud(mode == Mode::points ? 12000 : 5000, 0.015f);
            tree.addSphere({0, INFINITY, 0}, 0.01f);
            tree.onProgress = [stop](int) { return stop; };
            // A stopped build still succeeds: the tree may be coarser, but it has to find each
            // finite object.
            ASSERT_TRUE(tree.make(mode));
            EXPECT_EQ(tree.wasAborted(), stop);
            for (int i = 1; i < tree.count() - 1; i += 13) {
                ZorKDTree::PT nearest;
                ASSERT_EQ(tree.findNearest(tree.getCenter(i), &nearest, 1, 1e-4f), 1);
                ASSERT_EQ(nearest.index, i);
            }
        }
    }
}

TEST(KDTree, ThreadsBuildTheSameTreeAndReportOnTheCaller) {
    const test::ThreadPool pool;
    for (const Mode mode : {Mode::points, Mode::boxes, Mode::transformed}) {
        Ellipsoids tree;
        tree.addCloud(6000, 0.01f);
        ASSERT_TRUE(tree.make(mode, Threads::one));
        // Taken before the callback is set, so only the threaded build adds to the reports.
        const std::vector<float> expected = describe(tree);

        int reports = 0;
        tree.onProgress = [&, caller = std::this_thread::get_id()](int) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            // The count never falls below zero, so this counts the report and lets the build
            // continue.
            return ++reports < 0;
        };
        ASSERT_TRUE(tree.make(mode, Threads::many));
        // Splits, leaves and the order of objects within each leaf must all match, whatever order
        // the threads finish in.
        EXPECT_EQ(describe(tree), expected);
        EXPECT_GT(reports, 0);
    }
}

TEST(KDTree, RunningOutOfMemoryLeavesAnEmptyTree) {
    for (const Mode mode : {Mode::points, Mode::boxes, Mode::transformed}) {
        test::failEachAllocation([mode](const test::HeapFault& fault) {
            Ellipsoids tree;
            tree.addCloud(100, 0.02f);
            const bool built = tree.make(mode);
            // The build has to report failure exactly when an allocation has failed. A failed
            // build leaves a tree that can still be queried and finds nothing.
            EXPECT_EQ(built, !fault.struck());
            ZorKDTree::PT nearest;
            EXPECT_EQ(tree.findNearest({}, &nearest, 1, 10.0f), built ? 1 : 0);
        });
    }
}
