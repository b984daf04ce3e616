/*
 * Answers the platform's camera and viewport queries from public fields, which callers set
 * directly. The camera queries ignore the time they are given, so a field set once holds for the
 * whole animation. `PhysicalCamera` builds on the `Camera` template and so has the field of view
 * and the projection besides its own settings.
 */
#pragma once

#include "platform/host/camera.h"
#include "platform/host/viewport.h"

#include <optional>

namespace standin {

/// A camera whose settings are the same at all times. `Base` is CameraObject or a class derived from it.
template <typename Base = CameraObject>
class Camera : public Base {
public:
    float fieldOfView(Ticks) const override { return fov; }
    bool isOrthographic() const override { return orthographic; }

    // In radians: a right angle.
    float fov = pi / 2;
    bool orthographic = false;
};

class PhysicalCamera : public Camera<PhysicalCameraObject> {
public:
    Point2 tiltCorrection(Ticks) const override { return tilt; }
    Point2 lensShift(Ticks) const override { return shift; }
    float zoomFactor(Ticks) const override { return zoom; }
    float focusDistance(Ticks) const override { return focus; }
    float shutterOffset(Ticks) const override { return 0.0f; }
    float bokehAnisotropy(Ticks) const override { return anisotropy; }
    float bokehCenterBias(Ticks) const override { return 0.0f; }
    // Follows from the count, so the two cannot disagree: 6 blades switch them on, and 0, the
    // default, switches them off.
    bool usesBokehBlades(Ticks) const override { return blades > 0; }
    int32_t bokehBladeCount(Ticks) const override { return blades; }
    float bokehBladeRotationDegrees(Ticks) const override { return 0.0f; }

    Point2 tilt{}, shift{};
    float zoom = 1.0f;
    float focus = 100.0f;
    float anisotropy = 0.0f;
    int32_t blades = 0;
};

class Viewport final : public ViewExp {
public:
    float fieldOfView() const override { return fov; }
    float focalDistance() const override { return focus; }
    bool isPerspective() const override { return perspective; }
    // `placement` says where the view stands in the world, and its inverse takes the world into
    // the view: a view moved by 10 along x gives a transform that moves by -10.
    Matrix3 viewTransform() const override { return placement.inverse(); }
    float magnification() const override { return scale; }
    bool acceptsCommands() const override { return true; }
    // The answer is the same for each command. It points into `zoomOverride`, so it holds only
    // while that keeps its value.
    const void* execute(Command) override { return zoomOverride ? &*zoomOverride : nullptr; }

    Matrix3 placement = Matrix3::identity();
    float fov = pi / 2;
    float focus = 100.0f;
    bool perspective = true;
    float scale = 1.0f;
    std::optional<float> zoomOverride;
};

} // namespace standin
