/*
 * Answers two questions about a point: which objects lie nearest to it, and which leaf it falls
 * in. The nearest search recurses into the closer child box first, and a full result list shrinks
 * the radius that later boxes and objects must meet. The leaf search only compares the point with
 * each split, so a point outside the tree's bounds still ends in a leaf.
 */
#include "foundation/zorutils/kd_tree/kd_tree.h"

namespace ZORUtils {
namespace {

using KDNode = ZorKDTree::KDNode;
using PT = ZorKDTree::PT;
using RuxUtils::Box;
using RuxUtils::Vector;

// Clamps the point into the box, so a point inside gives 0. For x = 5 and a box reaching to x = 1,
// with the other axes inside, the result is 16.
float distanceSqToBox(const Vector& point, const Box& box) {
    return lengthSqr(point - minEach(maxEach(point, box.pmin), box.pmax));
}

struct NearestQuery {
    void visit(const KDNode& node) {
        if (node.isLeaf()) return visitLeaf(node);
        const float distances[2] = {distanceSqToBox(point, node.child(0).bounds),
                                    distanceSqToBox(point, node.child(1).bounds)};
        const int nearSide = distances[1] < distances[0];
        if (distances[nearSide] <= radiusSq) visit(node.child(nearSide));
        // Tests the radius again, since the visit to the near side may have shrunk it below this
        // distance.
        if (distances[1 - nearSide] <= radiusSq) visit(node.child(1 - nearSide));
    }

    /// Measures a batch of objects before it looks at any result, so that their memory is fetched together.
    void visitLeaf(const KDNode& leaf) {
        constexpr size_t batchSize = 32;

        for (std::span<const int> rest = leaf.objects(); !rest.empty();) {
            const std::span<const int> batch = rest.first(std::min(rest.size(), batchSize));
            rest = rest.subspan(batch.size());
            PT measured[batchSize];
            int count = 0;
            // Centers are stored in the order of the shared list, not by object number, so the
            // batch's position in that list finds them.
            const Vector* centers = pointCenters ? pointCenters + (batch.data() - sharedList) : nullptr;
            for (size_t i = 0; i < batch.size(); ++i)
                if (const int object = batch[i]; !control || !control->skipObject(object))
                    measured[count++] = {object, centers ? lengthSqr(centers[i] - point)
                                                         : tree.distanceSq(object, point)};
            // The radius is read anew for each entry because add may lower it within the batch. An
            // object that reaches several leaves would otherwise be listed twice.
            for (int i = 0; i < count; ++i)
                if (measured[i].distSq <= radiusSq && !(objectsOverlap && isListed(measured[i].index)))
                    add(measured[i]);
        }
    }

    bool isListed(int object) const {
        return std::any_of(results, results + found,
                           [object](const PT& entry) { return entry.index == object; });
    }

    /// Once the list is full, an entry replaces the farthest, and the search shrinks to the next farthest.
    void add(const PT& entry) {
        // With room for 3 and squared distances 4, 25 and 9, the third entry fills the list and
        // sets the squared radius to 25. A following 16 then overwrites the 25 and lowers it to
        // 16. The list is never sorted.
        results[found < maxCount ? found++ : farthest] = entry;
        if (found < maxCount) return;
        int worst = 0;
        float worstSq = results[0].distSq;
        for (int i = 1; i < maxCount; ++i) {
            worst = results[i].distSq > worstSq ? i : worst;
            worstSq = std::max(worstSq, results[i].distSq);
        }
        farthest = worst;
        radiusSq = worstSq;
    }

    const ZorKDTree& tree;
    const Vector point;
    ZorKDTree::TraverseControl* control;
    bool objectsOverlap;
    PT* results;
    int maxCount;
    float radiusSq;
    /// In points mode, where the build left the leaves' points.
    const int* sharedList;
    const Vector* pointCenters;
    int found = 0;
    int farthest = 0;
};

} // namespace

int ZorKDTree::findNearest(const Vector& point, PT* results, int maxCount, float radius,
                           TraverseControl* control) const {
    // Without this, add would write to the first result even when there is no room for one.
    if (maxCount <= 0) return 0;
    const bool ofPoints = buildMode == Mode::points;
    NearestQuery query{*this,           point,      control,
                       !ofPoints,       results,    maxCount,
                       radius * radius, sharedList, ofPoints ? sharedCenters.data() : nullptr};
    query.visit(rootNode);
    return query.found;
}

const KDNode& ZorKDTree::findLeaf(const Vector& point) const {
    const KDNode* node = &rootNode;
    while (!node->isLeaf()) {
        if (node->axis == KDNode::planeAxis) {
            const auto& plane = static_cast<const MBNode&>(*node);
            // A point exactly on the plane goes to child 0, as it does for an axis split below.
            node = &node->child(dot(point - plane.planePoint, plane.planeNormal) > 0.0f);
        } else {
            node = &node->child(point[node->axis] > node->split);
        }
    }
    return *node;
}

} // namespace ZORUtils
