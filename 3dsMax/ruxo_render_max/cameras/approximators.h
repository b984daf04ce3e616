#pragma once

#include "3dsMax/ruxo_render_max/cameras/image_geometry.h"

/// Maps a direction to a pixel by a simple rule, for a camera model that cannot invert its own rays.
class MapToScreenApproximator : public HeapObject {
public:
    virtual ~MapToScreenApproximator() = default;
    /// `direction` is in the host's world.
    virtual Point2 project(const Vector& direction) const = 0;

protected:
    MapToScreenApproximator() = default;
    explicit MapToScreenApproximator(const CameraDescription& camera)
        : size(camera), inverseBasis(camera.frame().basis().inverse()) {}

    ImageSize size;
    /// To coordinates along the camera's right, up and direction.
    Transform inverseBasis = Transform::identity();
};

class MapToScreenApproximatorCylinder final : public MapToScreenApproximator {
public:
    /// With `orthoVertical`, `vertical` is the height that the image spans; otherwise it is not used.
    MapToScreenApproximatorCylinder(const CameraDescription& camera, float vertical, bool orthoVertical)
        : MapToScreenApproximator(camera), fovH(camera.fovH), vertical(vertical),
          orthoVertical(orthoVertical) {}

    Point2 project(const Vector& direction) const override;

private:
    float fovH;
    float vertical;
    bool orthoVertical;
};

class MapToScreenApproximatorSphere final : public MapToScreenApproximator {
public:
    MapToScreenApproximatorSphere() = default;
    MapToScreenApproximatorSphere(const CameraDescription& camera, float fovH, float fovV)
        : MapToScreenApproximator(camera), fovH(fovH), fovV(fovV) {}

    Point2 project(const Vector& direction) const override;

private:
    float fovH = pi, fovV = pi;
};
