/*
 * Finds the object whose centre lies within a cone around a ray, at the smallest ray parameter.
 * traceCone walks one ConeQuery down from the root, and each accepted hit lowers the caller's
 * ray.tmax, which narrows the range for the nodes still to come. The caller therefore gets its ray
 * back shortened to the hit.
 */
#include "foundation/zorutils/kd_tree/ray_box.h"

namespace ZORUtils {
namespace {

using KDNode = ZorKDTree::KDNode;
using RuxUtils::Box;
using RuxUtils::Vector;

// A point on a face gives a component of 0 and fails, which sends isHomeOf to its slower walk.
bool isStrictlyInside(const Vector& point, const Box& box) {
    return minComponent(point - box.pmin) > 0.0f && minComponent(box.pmax - point) > 0.0f;
}

struct ConeQuery {
    void visit(const KDNode& node) {
        if (!mayEnter(node.bounds)) return;
        if (node.isLeaf()) return visitLeaf(node);
        // The child on the origin's side goes first, so that a hit there shrinks tmax before
        // mayEnter judges the other. With origin 5 and split 3, child 1 precedes child 0.
        const int nearSide = ray.origin[node.axis] > node.split;
        visit(node.child(nearSide));
        visit(node.child(1 - nearSide));
    }

    /// Tests the axis against the box widened by the cone's largest radius beside it. That may enter a box
    /// in vain, but never misses one.
    bool mayEnter(const Box& box) const {
        constexpr float roundingAllowance = 1.001f;

        // Multiplying by invLenSq lets the direction have any length: for direction (0,0,2) and a
        // centre 10 ahead, 20 * 0.25 gives t = 5.
        const float middle = dot(box.center() - ray.origin, ray.direction) * ray.invLenSq;
        // Half the box's extent along the axis, in units of t. A depth of 4 in the same example
        // gives 1, so the box spans t from 4 to 6.
        const float reach = dot(box.size(), absEach(ray.direction)) * 0.5f * ray.invLenSq;
        const float first = std::max(ray.tmin, middle - reach);
        const float last = std::min(ray.tmax, middle + reach);
        // Absolute values, because visitLeaf compares squares and so takes a negative radius like
        // a positive one.
        const float radius = std::max(std::abs(ray.coneRadius(first)), std::abs(ray.coneRadius(last)));
        return boxTest.hits(box.widened(radius * roundingAllowance));
    }

    void visitLeaf(const KDNode& leaf) {
        if (control) control->beginLeaf();
        for (const int object : leaf.objects()) {
            if (control && control->skipObject(object)) continue;
            const Vector center = tree.getCenter(object);
            const float t = dot(center - ray.origin, ray.direction) * ray.invLenSq;
            const float axisDistanceSq = lengthSqr(center - ray.origin - ray.direction * t);
            // Negated so that a NaN distance is turned away too.
            if (!(axisDistanceSq <= RuxUtils::sqr(ray.coneRadius(t)))) continue;
            if (objectsOverlap && !isHomeOf(leaf, center)) continue;
            // The control is asked before the range test, so the t it receives may lie outside the
            // ray's range.
            if (control && control->rejectHit(object, t, ZorKDTree::HitDetail(axisDistanceSq))) continue;
            // tmax is inclusive: of two objects at the same t, the one visited later wins.
            if (t > ray.tmin && t <= ray.tmax) {
                ray.tmax = t;
                hitObject = object;
            }
        }
    }

    /// Of the leaves that list an object, the one that holds its centre offers it.
    bool isHomeOf(const KDNode& leaf, const Vector& center) const {
        if (isStrictlyInside(center, leaf.bounds)) return true;
        // What remains lies on a face, which neighbouring leaves can share. The descent from the
        // root ends in exactly one leaf, so a single one offers the object.
        if (!leaf.bounds.contains(center)) return false;
        // On a split the build chose the upper side, unlike findLeaf.
        const KDNode* node = &tree.root();
        while (!node->isLeaf()) node = &node->child(center[node->axis] >= node->split);
        return node == &leaf;
    }

    const ZorKDTree& tree;
    ZorKDTree::Ray& ray;
    ZorKDTree::TraverseControl* control;
    bool objectsOverlap;
    // Must stay declared after ray, which its initialiser reads.
    kd::RayBoxTest boxTest{ray};
    int hitObject = ZorKDTree::noObject;
};

} // namespace

int ZorKDTree::traceCone(Ray& ray, TraverseControl* control) const {
    if (buildMode == Mode::transformed) return noObject;
    ConeQuery query{*this, ray, control, buildMode == Mode::boxes};
    query.visit(rootNode);
    return query.hitObject;
}

} // namespace ZORUtils
