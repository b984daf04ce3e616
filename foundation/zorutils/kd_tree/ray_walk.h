#pragma once

#include "foundation/zorutils/kd_tree/packed_tree.h"
#include "foundation/zorutils/kd_tree/ray_box.h"

#include <cmath>
#include <type_traits>

namespace ZORUtils::kd {

/// Walks the leaves of a tree whose boxes a ray meets within its range, the nearer child of each node
/// first. A child beyond the split waits until the nearer one is done, and is left out once the ray's
/// range ends before it. `visitLeaf(leaf)` may lower `ray.tmax`. The nodes are those of a tree, or of its
/// packed copy, which visits the same nodes in the same order.
template <typename VisitLeaf, typename KDNode = ZorKDTree::KDNode>
class RayWalk {
public:
    static constexpr bool packed = std::is_same_v<KDNode, PackedTree::Node>;

    RayWalk(const ZorKDTree::Ray& ray, VisitLeaf& visitLeaf) : ray(ray), visitLeaf(visitLeaf) {}

    [[gnu::flatten]] void walk(const KDNode* node) {
        Deferred deferred[deferredCapacity];
        int pending = 0;
        while (node) {
            if (!boxTest.hits(node->bounds, range.box)) {
                node = resume(deferred, pending);
            } else if (node->isLeaf()) {
                visitLeaf(*node);
                range = Range(ray);
                node = resume(deferred, pending);
            } else {
                node = enter(*node, deferred, pending);
            }
        }
    }

private:
    /// A far child to enter once the near one is done, if the ray still reaches `distance` by then.
    struct Deferred {
        const KDNode* node;
        double distance;
    };
    /// Deeper trees go on in a nested walk.
    static constexpr int deferredCapacity = 32;

    /// How the ray runs against a node's split.
    struct Crossing {
        /// The child that holds the start of the ray's range.
        int startSide;
        /// Where the ray passes into the other child; infinite when its range ends before that.
        double distance;
    };

    /// The child of an inner node to visit first. The other one waits when the ray reaches it too.
    const KDNode* enter(const KDNode& node, Deferred* deferred, int& pending) {
        const Crossing crossing = crossSplit(node);
        const KDNode* nearChild = &node.child(crossing.startSide);
        if (crossing.distance == HUGE_VAL) return nearChild;
        const KDNode* farChild = &node.child(1 - crossing.startSide);
        if (pending == deferredCapacity) {
            walk(nearChild);
            return crossing.distance < range.tmax ? farChild : resume(deferred, pending);
        }
        deferred[pending++] = {farChild, crossing.distance};
        return nearChild;
    }

    /// The latest deferred child that the ray still reaches, or null when none is left.
    const KDNode* resume(const Deferred* deferred, int& pending) const {
        while (pending > 0) {
            const Deferred& next = deferred[--pending];
            if (next.distance < range.tmax) return next.node;
        }
        return nullptr;
    }

    Crossing crossSplit(const KDNode& node) const {
        if constexpr (packed) {
            const int axis = node.axis();
            return crossingOf(exact.origin[axis] - node.split(), exact.direction[axis],
                              exact.inverseDirection[axis]);
        } else {
            if (const int axis = node.axis; axis != KDNode::planeAxis)
                return crossingOf(exact.origin[axis] - node.split, exact.direction[axis],
                                  exact.inverseDirection[axis]);
            return crossPlane(static_cast<const ZorKDTree::MBNode&>(node));
        }
    }

    Crossing crossPlane(const ZorKDTree::MBNode& plane) const {
        double offset = 0.0, rate = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            offset += plane.planeNormal[axis] * (exact.origin[axis] - plane.planePoint[axis]);
            rate += plane.planeNormal[axis] * exact.direction[axis];
        }
        return crossingOf(offset, rate, 1.0 / rate);
    }

    /// For a ray at `offset + t * rate` from the split, positive on the second child's side.
    Crossing crossingOf(double offset, double rate, double inverseRate) const {
        const bool startSide = offset + range.tmin * rate > 0.0;
        const bool endSide = offset + range.tmax * rate > 0.0;
        return {startSide, startSide == endSide ? HUGE_VAL : -offset * inverseRate};
    }

    /// The ray's components in double precision, taken once for all the splits that it meets.
    struct RayInDouble {
        explicit RayInDouble(const ZorKDTree::Ray& ray) {
            for (int axis = 0; axis < 3; ++axis) {
                origin[axis] = ray.origin[axis];
                direction[axis] = ray.direction[axis];
                inverseDirection[axis] = ray.inverseDirection[axis];
            }
        }

        double origin[3], direction[3], inverseDirection[3];
    };

    /// The ray's range as the tests read it, taken again after each leaf, which may have shortened it.
    struct Range {
        explicit Range(const ZorKDTree::Ray& ray)
            : tmin(ray.tmin), tmax(ray.tmax), box(RayBoxTest::rangeOf(ray)) {}

        double tmin, tmax;
        __m128d box;
    };

    const ZorKDTree::Ray& ray;
    VisitLeaf& visitLeaf;
    RayBoxTest boxTest{ray};
    RayInDouble exact{ray};
    Range range{ray};
};

} // namespace ZORUtils::kd
