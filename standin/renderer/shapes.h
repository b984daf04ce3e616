/*
 * Splits a built-in surface into shared ray handling in `Shape` and two geometric questions that
 * each subclass answers, the distance along a ray and the normal at a point.
 */
#pragma once

#include "platform/renderer/geometry.h"
#include "standin/renderer/material.h"

namespace standin {

/// One of the renderer's own surfaces.
class Shape : public RuxUtils::GenericPrimitive {
public:
    explicit Shape(const Look& look) : material(look) {}

    RuxUtils::HitKind intersect(RuxUtils::RSRay& ray) final;
    void fillHitRecord(const RuxUtils::RSRay& ray, RuxUtils::HitRecord& record) final;

private:
    /// The nearest distance beyond the ray's `mint` at which it meets the shape, or `largeFloat`.
    virtual float distanceAlong(const RuxUtils::RSRay& ray) const = 0;
    // Expects a point on the surface and returns a unit vector, which serves as both the geometric
    // and the shading normal.
    virtual Vector normalAt(const Vector& point) const = 0;

    // Hit records point to it, so the shape must outlive them.
    SurfaceMaterial material;
};

// Unbounded, and hit from either side.
class Plane final : public Shape {
public:
    Plane(const Vector& point, const Vector& normal, const Look& look)
        : Shape(look), point(point), normal(normalize(normal)) {}

private:
    float distanceAlong(const RuxUtils::RSRay& ray) const override;
    Vector normalAt(const Vector&) const override { return normal; }

    const Vector point, normal;
};

class Sphere final : public Shape {
public:
    Sphere(const Vector& center, float radius, const Look& look)
        : Shape(look), center(center), radius(radius) {}

private:
    float distanceAlong(const RuxUtils::RSRay& ray) const override;
    Vector normalAt(const Vector& point) const override { return normalize(point - center); }

    const Vector center;
    const float radius;
};

} // namespace standin
