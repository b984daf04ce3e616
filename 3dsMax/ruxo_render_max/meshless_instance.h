/*
 * Answers a render instance's geometry queries with constants, so that a derived class without
 * triangles does not have to write them itself.
 */
#pragma once

#include "platform/renderer/host_plugin/render_instance.h"

/// A render instance that has no triangles to tell the host about.
class MeshlessInstance : public RuxUtils::RuxRenderInstance {
public:
    Interval meshValidity() const override { return Interval::forever(); }
    Point3 faceNormal(int) const override { return up; }
    Point3 faceVertexNormal(int, int) const override { return up; }
    // The output array is left as the caller passed it, here and in the two vertex queries below.
    void faceVertexNormals(int, Point3 (&)[3]) const override {}
    Point3 cameraVertex(int) const override { return {}; }
    void objectVertices(int, Point3 (&)[3]) const override {}
    void cameraVertices(int, Point3 (&)[3]) const override {}
    intptr_t Execute(int, uintptr_t) override { return 0; }

protected:
    static constexpr Point3 up{0, 0, 1};
};
