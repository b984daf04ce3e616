/*
 * Answers a host plug-in's shading queries from a ray of the renderer. The ray's data is in world
 * space, so the hit point, the normal and the direction pass through `fromWorld` and come out in
 * camera space. The To and From methods convert between camera space and the frame that the caller
 * names. With the default identity matrix the two spaces are the same.
 */
#pragma once

#include "platform/host/core.h"
#include "platform/renderer/host_plugin/shade_context.h"

namespace standin {

/// A ray of the renderer as the host's plug-ins see it. Its own space is the camera's.
class RayShadeContext final : public RuxUtils::RuxoShadeContext {
public:
    explicit RayShadeContext(RuxUtils::RuxoContext& ray,
                             const Transform& cameraToWorld = Transform::identity())
        : RuxoShadeContext(ray), toWorld(cameraToWorld), fromWorld(cameraToWorld.inverse()) {
        // Other rays keep the mode that the base class starts with.
        if (ray.flags.has(RuxUtils::RayFlag::shadow)) mode = ShadeMode::shadow;
        rayLevel = ray.depth;
    }

    Ticks CurTime() const override { return hostCore().currentTime(); }
    // Transformed like a plain vector, which keeps it a unit normal as long as the camera matrix
    // has no scale.
    Point3 Normal() const override { return fromWorld.transformVector(rayContext.facingNormal); }
    Point3 V() const override { return fromWorld.transformVector(rayContext.ray.direction); }
    Point3 P() const override { return fromWorld.transformPoint(rayContext.hit.point); }

    // Objects are taken to lie in world space.
    Point3 PointTo(const Point3& p, RefFrame frame) const override {
        // Each frame other than the camera's yields world coordinates: for an unrotated camera at
        // (0, 0, 10), the point (0, 0, -4) becomes (0, 0, 6).
        return frame == RefFrame::camera ? p : toWorld.transformPoint(p);
    }
    Point3 PointFrom(const Point3& p, RefFrame frame) const override {
        return frame == RefFrame::camera ? p : fromWorld.transformPoint(p);
    }
    Point3 VectorTo(const Point3& v, RefFrame frame) const override {
        return frame == RefFrame::camera ? v : toWorld.transformVector(v);
    }
    Point3 VectorFrom(const Point3& v, RefFrame frame) const override {
        return frame == RefFrame::camera ? v : fromWorld.transformVector(v);
    }

private:
    Transform toWorld, fromWorld;
};

} // namespace standin
