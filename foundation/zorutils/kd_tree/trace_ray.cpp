/*
 * Finds the nearest object that a ray hits, and from the side of that hit tells whether a point is
 * inside. RayWalk passes leaves to RayQuery, and both work on the same ray, whose tmax carries the
 * nearest distance so far.
 */
#include "foundation/zorutils/kd_tree/ray_walk.h"

namespace ZORUtils {
namespace {

using KDNode = ZorKDTree::KDNode;
using HitKind = ZorKDTree::HitKind;

/// Offers each object of a leaf to the control, and keeps the nearest accepted hit.
struct RayQuery {
    void operator()(const KDNode& leaf) {
        if (control) control->beginLeaf();
        for (const int object : leaf.objects()) {
            // Kept because intersectObject moves ray.tmax to the hit. If the control rejects that
            // hit, the old limit returns, so that objects farther away can still be found.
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
    int hitObject = ZorKDTree::noObject;
    HitKind hitKind = HitKind::none;
};

} // namespace

int ZorKDTree::traceRay(Ray& ray, TraverseControl* control, float time, HitKind* hitKind) const {
    RayQuery query{*this, ray, control, time};
    kd::RayWalk(ray, query).walk(&rootNode);
    // A miss leaves the caller's value alone; isInside relies on this by starting with none.
    if (hitKind && query.hitObject != noObject) *hitKind = query.hitKind;
    return query.hitObject;
}

bool ZorKDTree::isInside(const Vector& point, float time) const {
    // If the first surface above the point shows its back, the point is inside. Meeting a front
    // face, or nothing, means outside.
    Ray upward(point, {0.0f, 0.0f, 1.0f});
    HitKind kind = HitKind::none;
    traceRay(upward, nullptr, time, &kind);
    return kind == HitKind::back;
}

} // namespace ZORUtils
