/*
 * Checks how MeshTreeMax is shared, kept alive, rebuilt and queried, using a sphere on a scene
 * node as the usual geometry. Tests fetch the tree for that node with getOrCreate and bring it up
 * to date with Update before asking about geometry. Lifetime tests hold it through a reference and
 * compare counts of live heap blocks. Geometry tests compare its answers with what the known shape
 * must give.
 */
#include "3dsMax/ruxo_render_max/mesh_tree/mesh_tree_max.h"

#include "standin/host/scene.h"
#include "standin/host/shapes.h"
#include "tests/support/heap_faults.h"
#include "tests/support/log_capture.h"
#include "tests/support/near.h"
#include "tests/support/random.h"

namespace {

using HitKind = MeshTreeMax::HitKind;
using Ray = MeshTreeMax::Ray;

/// Someone who keeps a tree alive.
struct Holder : ReferenceMaker {
    int referenceCount() const override { return 1; }
    ReferenceTarget* GetReference(int) override { return held; }
    // There is a single slot, so the index is ignored. When the tree goes away, held is expected
    // to become null through here.
    void SetReference(int, ReferenceTarget* target) override { held = target; }

    ReferenceTarget* held = nullptr;
};

class MeshTree : public testing::Test {
protected:
    MeshTree() { standin::makeSphere(object.mesh, radius, 12); }
    // The watching belongs to the class, not to one tree, so it is ended here to keep it from
    // reaching into the next test.
    ~MeshTree() override { MeshTreeMax::stopWatchingNodes(); }

    // Repeated calls return the same tree while it lives. The result of Update is dropped, so a
    // test that cares about it calls Update itself.
    MeshTreeMax& updatedTree() {
        MeshTreeMax* tree = MeshTreeMax::getOrCreate(&node, true);
        tree->Update(0);
        return *tree;
    }

    static constexpr float radius = 2.0f;
    // Declared first because the object and the node below are made in it.
    standin::Scene scene;
    TriObject& object = scene.make<TriObject>();
    standin::Node& node = scene.addNode(u"Cutter", &object);
};

TEST_F(MeshTree, IsSharedByNodeAndKey) {
    EXPECT_EQ(MeshTreeMax::getOrCreate(nullptr, true), nullptr);
    // With false, getOrCreate merely looks up, and nothing has been made for this node yet.
    EXPECT_EQ(MeshTreeMax::getOrCreate(&node, false), nullptr);
    MeshTreeMax* tree = MeshTreeMax::getOrCreate(&node, true);
    MeshTreeMax* other = MeshTreeMax::getOrCreate(&node, true, 7);
    EXPECT_NE(other, tree);
    EXPECT_EQ(MeshTreeMax::getOrCreate(&node, false), tree);
    EXPECT_EQ(MeshTreeMax::getOrCreate(&node, true, 7), other);
}

TEST_F(MeshTree, GoesWithItsNodeOrItsLastHolder) {
    // Counted before the tree exists, so returning to this number means that the tree gave back
    // what it took.
    const int64_t blocksBefore = standin::memory::liveBlocks();
    Holder holder;
    holder.ReplaceReference(0, &updatedTree());
    holder.ReplaceReference(0, nullptr);
    EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore);

    holder.ReplaceReference(0, &updatedTree());
    scene.remove(node);
    EXPECT_EQ(holder.held, nullptr);
    // One lower than at the start, since the node has gone along with its tree.
    EXPECT_EQ(standin::memory::liveBlocks(), blocksBefore - 1);
}

TEST_F(MeshTree, RebuildsOnceForEachChange) {
    MeshTreeMax& tree = updatedTree();
    // Two holders, so that the third change can release one while the other still keeps the tree
    // alive.
    Holder first, second;
    first.ReplaceReference(0, &tree);
    second.ReplaceReference(0, &tree);
    const auto announce = [&] {
        broadcastNotification(Notification::nodeChanged, static_cast<ReferenceTarget*>(&node));
    };
    const std::function<void()> changes[] = {
        [&] { object.notifyDependents(Interval::forever(), allParts, RefMessage::change); },
        announce,
        [&] { second.ReplaceReference(0, nullptr); },
    };
    for (const auto& change : changes) {
        // Shows that the previous change was used up by one rebuild, and that moving from time 0
        // to 160 is no reason for another with an object that does not animate.
        EXPECT_FALSE(tree.Update(160));
        change();
        EXPECT_TRUE(tree.Update(160));
    }

    MeshTreeMax::stopWatchingNodes();
    announce();
    // The announcement above went unheard. Going through getOrCreate again resumes the watching,
    // so the next one takes effect.
    EXPECT_FALSE(updatedTree().Update(160));
    announce();
    EXPECT_TRUE(tree.Update(160));
}

TEST_F(MeshTree, FollowsAnAnimatedObjectThatItMustConvert) {
    // Valid for ten ticks from the time asked, and converted to a new box with its far corner at 1
    // + time. The box reaches 1 at tick 0 and 11 at tick 10, so the point (5, 4, 5) is outside
    // first and inside later.
    struct GrowingBox : Object {
        Interval validity(Ticks time) override { return {time, time + 9}; }
        Object* convertToType(Ticks time, ClassId) override {
            auto* converted = new TriObject;
            standin::makeBox(converted->mesh, {Vector(0.0f), Vector(1.0f + static_cast<float>(time))});
            return converted;
        }
    };
    node.ReplaceReference(0, &scene.make<GrowingBox>());
    MeshTreeMax& tree = updatedTree();
    const int64_t blocks = standin::memory::liveBlocks();
    // Tick 9 is the last one covered by the interval that began at 0.
    EXPECT_FALSE(tree.Update(9));
    EXPECT_FALSE(tree.isInside({5.0f, 4.0f, 5.0f}));
    EXPECT_TRUE(tree.Update(10));
    EXPECT_TRUE(tree.isInside({5.0f, 4.0f, 5.0f}));
    // Every conversion allocates a TriObject, so one that was not freed after the rebuild would
    // raise this count.
    EXPECT_EQ(standin::memory::liveBlocks(), blocks);

    node.ReplaceReference(0, &scene.make<Object>());
    // Changing to a plain Object still counts as an update, and the old box must not linger in the
    // tree.
    EXPECT_TRUE(tree.Update(10));
    EXPECT_FALSE(tree.isInside({5.0f, 4.0f, 5.0f}));
}

TEST_F(MeshTree, TriesAgainAfterRunningOutOfMemory) {
    const test::LogCapture log;
    // Made before the fault starts, so that Update is what runs out of memory.
    MeshTreeMax& tree = *MeshTreeMax::getOrCreate(&node, true);
    {
        const test::HeapFault fault(0, test::HeapFault::allOthers);
        EXPECT_FALSE(tree.Update(0));
    }
    EXPECT_TRUE(log.contains("MeshTreeMax::Update out of memory\n"));
    // Returns true because the failed attempt must not mark the tree as current.
    EXPECT_TRUE(tree.Update(0));
    EXPECT_TRUE(tree.isInside({0.1f, 0.2f, 0.3f}));
}

TEST_F(MeshTree, AgreesWithTheSphereThatItHolds) {
    const MeshTreeMax& tree = updatedTree();
    // Allowance for flat faces standing in for a round surface. Points closer to the sphere than
    // this are skipped, as their side is uncertain.
    constexpr float facetDepth = 0.04f;
    test::Random random;
    for (int trial = 0; trial < 2000; ++trial) {
        const Vector point = random.point(-3.0f, 3.0f);
        const float fromSurface = std::abs(length(point) - radius);
        if (fromSurface < facetDepth) continue;
        const bool inside = length(point) < radius;
        ASSERT_EQ(tree.isInside(point), inside) << point;

        MeshTreeMax::PT nearest;
        ASSERT_EQ(tree.findNearest(point, &nearest, 1, 10.0f), 1);
        ASSERT_NEAR(std::sqrt(nearest.distSq), fromSurface, facetDepth) << point;

        // Aims at a point within 0.87 of the centre, so the line must cross the surface. The
        // direction is not of unit length: the target lies at about 3.33 along the ray, which
        // shows that a hit may lie beyond 1.
        Ray ray(point, (random.point(-0.5f, 0.5f) - point) * 0.3f);
        HitKind kind;
        const int face = tree.traceRay(ray, nullptr, 0.0f, &kind);
        ASSERT_NE(face, MeshTreeMax::noObject);
        ASSERT_EQ(kind, inside ? HitKind::back : HitKind::front);
        // A hit shortens tmax to its own distance, so ray.at(ray.tmax) is the point struck.
        ASSERT_NEAR(length(ray.at(ray.tmax)), radius, facetDepth);
        ASSERT_TRUE(test::isNear(normalize(tree.getNormal(face, ray)), normalize(ray.at(ray.tmax)), 0.05f));

        // Ends one percent short of the hit just found, so it must meet nothing.
        Ray tooShort(point, ray.direction, 0.0f, ray.tmax * 0.99f);
        ASSERT_EQ(tree.traceRay(tooShort), MeshTreeMax::noObject);
    }
}

TEST_F(MeshTree, LetsNoRaySlipThroughAnEdge) {
    const MeshTreeMax& tree = updatedTree();
    test::Random random;
    Vector corners[3];
    // getTriangle returns false past the last face, which ends the loop.
    for (int face = 0; tree.getTriangle(face, corners); ++face) {
        for (int trial = 0; trial < 30; ++trial) {
            // At most 1.74 from the centre, hence inside the sphere. A miss would mean that the
            // ray slipped out between two neighbouring faces.
            const Vector origin = random.point(-1.0f, 1.0f);
            const Vector onEdge =
                mix(corners[trial % 3], corners[(trial + 1) % 3], random.uniform(0.01f, 0.99f));
            Ray ray(origin, onEdge - origin);
            ASSERT_NE(tree.traceRay(ray), MeshTreeMax::noObject) << "face " << face;
        }
    }
}

TEST_F(MeshTree, FindsTheClosestPointOfAFace) {
    const Point3 vertices[] = {{0, 0, 0}, {4, 0, 0}, {-4, 4, 0}, {8, 0, 0}};
    // The second face has its three corners on one line, so it has no area.
    const Face faces[] = {{{0, 1, 2}}, {{1, 0, 3}}};
    object.mesh.setGeometry(vertices, faces);
    const MeshTreeMax& tree = updatedTree();
    // In order, the closest point lies within the face, on edge 0-1, at corner 1, on edge 1-2, on
    // edge 2-0 and at corner 0. For (1, 4, 2) it is halfway along edge 1-2, at (0, 2, 0).
    const std::pair<Vector, Vector> cases[] = {
        {{0.5f, 1, 3}, {0.5f, 1, 0}}, {{2, -5, 1}, {2, 0, 0}},   {{9, -1, 0}, {4, 0, 0}},
        {{1, 4, 2}, {0, 2, 0}},       {{-3, -1, 0}, {-1, 1, 0}}, {{-1, -3, 0}, {0, 0, 0}},
    };
    for (const auto& [point, closest] : cases)
        EXPECT_TRUE(test::isNear(tree.closestPointOnFace(0, point), closest, 1e-5f)) << point;
    EXPECT_EQ(tree.closestPointOnFace(1, {1, 1, 1}), vertices[1])
        << "a face without area gives its first corner";
}

TEST_F(MeshTree, GivesAnUnsmoothedFaceItsOwnNormal) {
    standin::makeBox(object.mesh, {Vector(-1.0f), Vector(1.0f)});
    const MeshTreeMax& tree = updatedTree();
    // Strikes the top away from its middle, where normals blended from the corners would show up
    // as a tilt.
    Ray ray({0.2f, 5.0f, 0.7f}, {0, -1, 0});
    const int face = tree.traceRay(ray);
    EXPECT_TRUE(test::isNear(tree.getNormal(face, ray), Vector(0, 1, 0), 1e-6f));
}

} // namespace
