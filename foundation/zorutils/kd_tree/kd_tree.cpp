/*
 * Holds the tree's life cycle and the defaults of what a derived class may override. `build`
 * empties the tree, lets a temporary `Builder` fill it, and empties it again on failure; `clear`
 * returns it to the unbuilt state.
 */
#include "foundation/zorutils/kd_tree/kd_tree.h"

#include "foundation/zorutils/kd_tree/builder.h"

namespace ZORUtils {

using RuxUtils::Box;
using RuxUtils::Transform;
using RuxUtils::Vector;

ZorKDTree::Ray::Ray(const Vector& origin, const Vector& direction, float tmin, float tmax)
    : tmin(tmin), tmax(tmax), origin(origin), direction(direction),
      inverseDirection(clampedInverse(direction)), invLenSq(1.0f / lengthSqr(direction)) {}

void ZorKDTree::KDNode::release() {
    // An inner node's `link` points to children that belong to a pool, so only a leaf's own list
    // is freed.
    if (isLeaf() && ownsList) RuxUtils::heapFree(link);
    count = 0;
    axis = leafAxis;
    link = nullptr;
}

// The default box and centre are each made from the other, so overriding neither would recurse
// without end.
Box ZorKDTree::getBBox(int object) const {
    const Vector center = getCenter(object);
    return {center, center};
}

Vector ZorKDTree::getCenter(int object) const {
    return getBBox(object).center();
}

float ZorKDTree::distanceSq(int object, const Vector& point) const {
    return lengthSqr(getCenter(object) - point);
}

Transform ZorKDTree::getTransform(int) const {
    return Transform::identity();
}

ZorKDTree::HitKind ZorKDTree::intersectObject(int, Ray&, float) const {
    return HitKind::none;
}

Vector ZorKDTree::getNormal(int, const Ray&) const {
    return {1.0f, 0.0f, 0.0f};
}

bool ZorKDTree::reportProgress(int) {
    return false;
}

bool ZorKDTree::getTriangle(int, Vector (&)[3]) const {
    return false;
}

ZorKDTree::~ZorKDTree() {
    clear();
}

bool ZorKDTree::build(int count, Mode mode, Threads threads) {
    constexpr float relativeMargin = 1e-5f;

    clear();
    buildMode = mode;
    if (!Builder(*this, threads).build(std::max(count, 0))) {
        clear();
        return false;
    }
    Box& box = rootNode.bounds;
    // A diagonal of 100 widens the box by 0.001. The cap keeps the margin finite for huge boxes.
    if (!box.isEmpty()) box = box.widened(relativeMargin * std::min(length(box.size()), KDNode::beyond));
    built = true;
    return true;
}

void ZorKDTree::clear() {
    nodePool.clear();
    mbNodePool.clear();
    rootNode.release();
    rootNode.bounds = KDNode().bounds;
    // The exchange leaves null behind, so a second `clear`, as in the destructor, cannot free the
    // same list again.
    RuxUtils::heapFree(std::exchange(sharedList, nullptr));
    sharedCenters.clear();
    buildMode = Mode::boxes;
    built = false;
    aborted = false;
}

} // namespace ZORUtils
