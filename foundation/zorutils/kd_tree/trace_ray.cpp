#include "foundation/zorutils/kd_tree/ray_box.h"

namespace ZORUtils {
namespace {

using KDNode = ZorKDTree::KDNode;
using HitKind = ZorKDTree::HitKind;

/// How a ray runs against a node's split.
struct Crossing {
    /// The child that holds the start of the ray's range.
    int startSide;
    /// Where the ray passes into the other child; infinite when its range ends before that.
    double distance;
};

/// For a ray at `offset + t * rate` from the split, positive on the second child's side.
Crossing crossingOf(const ZorKDTree::Ray& ray, double offset, double rate, double inverseRate) {
    const bool startSide = offset + ray.tmin * rate > 0.0;
    const bool endSide = offset + ray.tmax * rate > 0.0;
    return {startSide, startSide == endSide ? HUGE_VAL : -offset * inverseRate};
}

Crossing crossSplit(const KDNode& node, const ZorKDTree::Ray& ray) {
    if (const int axis = node.axis; axis != KDNode::planeAxis)
        return crossingOf(ray, double{ray.origin[axis]} - node.split, ray.direction[axis],
                          ray.inverseDirection[axis]);

    const auto& plane = static_cast<const ZorKDTree::MBNode&>(node);
    double offset = 0.0, rate = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        offset += plane.planeNormal[axis] * (double{ray.origin[axis]} - plane.planePoint[axis]);
        rate += plane.planeNormal[axis] * double{ray.direction[axis]};
    }
    return crossingOf(ray, offset, rate, 1.0 / rate);
}

struct RayQuery {
    void visit(const KDNode* node) {
        while (boxTest.hits(node->bounds)) {
            if (node->isLeaf()) return visitLeaf(*node);
            const Crossing crossing = crossSplit(*node, ray);
            if (crossing.distance == HUGE_VAL) {
                node = &node->child(crossing.startSide);
                continue;
            }
            visit(&node->child(crossing.startSide));
            if (!(crossing.distance < ray.tmax)) return;
            node = &node->child(1 - crossing.startSide);
        }
    }

    void visitLeaf(const KDNode& leaf) {
        if (control) control->beginLeaf();
        for (const int object : leaf.objects()) {
            const float tmax = ray.tmax;
            if (control && control->skipObject(object)) continue;
            const HitKind kind = tree.intersectObject(object, ray, time);
            if (kind == HitKind::none) continue;
            if (control && control->rejectHit(object, ray.tmax, ZorKDTree::HitDetail(kind))) {
                ray.tmax = tmax;
                continue;
            }
            hitObject = object;
            hitKind = kind;
        }
    }

    const ZorKDTree& tree;
    ZorKDTree::Ray& ray;
    ZorKDTree::TraverseControl* control;
    float time;
    kd::RayBoxTest boxTest{ray};
    int hitObject = ZorKDTree::noObject;
    HitKind hitKind = HitKind::none;
};

} // namespace

int ZorKDTree::traceRay(Ray& ray, TraverseControl* control, float time, HitKind* hitKind) const {
    RayQuery query{*this, ray, control, time};
    query.visit(&rootNode);
    if (hitKind && query.hitObject != noObject) *hitKind = query.hitKind;
    return query.hitObject;
}

bool ZorKDTree::isInside(const Vector& point, float time) const {
    Ray upward(point, {0.0f, 0.0f, 1.0f});
    HitKind kind = HitKind::none;
    traceRay(upward, nullptr, time, &kind);
    return kind == HitKind::back;
}

} // namespace ZORUtils
