/*
 * Intersects rays with planes and spheres: `intersect` asks the shape for a distance and records
 * it in the ray if it is the nearest so far, and `fillHitRecord` later derives the point and
 * normal from that ray.
 */
#include "standin/renderer/shapes.h"

using namespace RuxUtils;

namespace standin {

HitKind Shape::intersect(RSRay& ray) {
    const float distance = distanceAlong(ray);
    // Strict and negated, so a tie, a `largeFloat` miss and a NaN all count as no hit.
    if (!(distance < std::min(ray.hitDistance, ray.maxt))) return HitKind::none;
    ray.hitDistance = distance;
    ray.hitPrimitive = this;
    ray.hitGenerator = this;
    return HitKind::surface;
}

void Shape::fillHitRecord(const RSRay& ray, HitRecord& record) {
    const Vector point = ray.pointAt(ray.hitDistance);
    const Vector normal = normalAt(point);
    record = {.primitive = this,
              .shadeable = &material,
              .point = point,
              .geometricNormal = normal,
              .normal = normal,
              .distance = ray.hitDistance,
              .time = ray.context->time,
              .slot = ray.context->slot};
}

float Plane::distanceAlong(const RSRay& ray) const {
    const float approach = dot(ray.direction, normal);
    if (ray.skipPrimitive == this || approach == 0.0f) return largeFloat;
    const float distance = dot(point - ray.origin, normal) / approach;
    return distance > ray.mint ? distance : largeFloat;
}

float Sphere::distanceAlong(const RSRay& ray) const {
    // For a unit direction, a sphere of radius 1 centered 5 ahead is met at 4 and 6; from inside,
    // the near crossing lies behind and the far one counts.
    const float closest = dot(center - ray.origin, ray.direction);
    const float halfChordSqr = sqr(radius) - lengthSqr(ray.pointAt(closest) - center);
    if (halfChordSqr < 0.0f) return largeFloat;
    const float halfChord = std::sqrt(halfChordSqr);
    // A ray leaving this sphere may still meet its far side, so only a small margin is skipped.
    const float nearest = ray.skipPrimitive == this ? std::max(ray.mint, 1e-3f * radius) : ray.mint;
    if (closest - halfChord > nearest) return closest - halfChord;
    return closest + halfChord > nearest ? closest + halfChord : largeFloat;
}

} // namespace standin
