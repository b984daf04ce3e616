#pragma once

#include "foundation/zorutils/vocabulary.h"

#include <cstddef>

// The ocean mesher works in its own "mesher space". Pixels run from 0 at the left and top edges of the image
// to its width and height.

/// What the ocean mesher tells the library when it asks for a camera.
struct MesherCameraSetup {
    std::byte reserved0[76] = {};
    /// How far beyond the image the mesher works, as a share of its size.
    float marginFraction = 0.0f;
    std::byte reserved1[68] = {};
    /// The axis of mesher space that is normal to the ocean plane.
    int32_t upAxis = 2;
    Transform worldToMesher = Transform::identity();
};
static_assert(offsetof(MesherCameraSetup, marginFraction) == 76 &&
              offsetof(MesherCameraSetup, upAxis) == 148);
static_assert(offsetof(MesherCameraSetup, worldToMesher) == 152 && sizeof(MesherCameraSetup) == 200);

/// Where a camera stands and how it is turned. The axes need be neither of length 1 nor at right angles.
struct CameraFrame {
    /// From coordinates along right, up and direction to the frame's space.
    constexpr Transform basis() const { return {{right, up, direction}, position}; }

    Vector position{};
    Vector direction{0.0f, 1.0f, 0.0f};
    Vector up{0.0f, 0.0f, 1.0f};
    Vector right{1.0f, 0.0f, 0.0f};
};

/// What all camera models are set up from. Vectors are in the host's world unless their names say otherwise.
struct CameraDescription {
    CameraFrame frame() const { return {position, direction, up, right}; }
    /// Also sets the copies in mesher space, through `toMesher`, which is not stored.
    void setFrame(const CameraFrame& frame, const Transform& toMesher);
    void setTransform(const Transform& toMesher);
    void setFovs(float horizontal, float vertical);
    /// Makes `fovV` follow in the ratio of the image's sides.
    void setFovH(float horizontal);
    /// At this camera's position, looking down a coordinate axis.
    CameraFrame axisDownFrame(int axis) const;

    int32_t width = 100, height = 100;
    Vector position{};
    Vector mesherPosition{};
    Vector direction{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f}, right{0.0f, 1.0f, 0.0f};
    Vector mesherDirection = direction, mesherUp = up, mesherRight = right;
    /// In radians, once they have been set.
    float fovH = 60.0f, fovV = 60.0f;
    /// A pixel's width over its height.
    float pixelAspect = 1.0f;
    Transform worldToMesher = Transform::identity();
    Transform mesherToWorld = Transform::identity();
};
static_assert(sizeof(CameraDescription) == 212);

/// Sees the scene as the renderer will. All points and directions are in mesher space. No operation changes
/// the camera or allocates; its receiver deletes it.
class MesherCamera : public HeapObject {
public:
    virtual ~MesherCamera() = default;

    /// The pixel's x and y, and the point's distance. The default camera gives the signed depth instead.
    virtual Vector worldToScreen(const Vector& point) const = 0;
    /// Not always of length 1.
    virtual Vector pixelDirection(float x, float y) const = 0;
    /// Where a pixel's ray meets the plane on which coordinate `axis` is `planeHeight`. False, with `point`
    /// untouched, unless there is such a point ahead.
    virtual bool intersectPlane(float x, float y, float planeHeight, int axis, Vector& point) const = 0;
    virtual bool isScreenMappable() const { return true; }

    CameraDescription description;
};
