#pragma once

#include "3dsMax/ruxo_render_max/cameras/image_geometry.h"

/// The plain perspective camera. A point behind it lands mirrored through the centre, with a negative depth.
class MesherCameraDefault final : public MesherCamera {
public:
    void setup(const CameraDescription& camera);

    Vector worldToScreen(const Vector& point) const override;
    Vector pixelDirection(float x, float y) const override;
    bool intersectPlane(float x, float y, float planeHeight, int axis, Vector& point) const override;

private:
    float centerX = 50.0f, centerY = 38.0f;
    Transform mesherToScreen = Transform::identity();
    /// Its axes are the steps of one pixel along x and y, and the view direction.
    Transform screenToMesher = Transform::identity();
};

/// Null when memory is short.
MesherCamera* createDefaultMesherCamera(const CameraDescription& camera);
