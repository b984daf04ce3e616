#pragma once

#include "3dsMax/ruxo_render_max/cameras/wide_cameras.h"

#include <optional>

/// The values of the renderer's "camera_type".
enum class RenderCameraType : int32_t {
    standard = 0,
    spherical = 1,
    cylindricalPoint = 2,
    cylindricalOrtho = 3,
    box = 4,
    fishEye = 5,
    warpedSpherical = 6,
    orthographic = 7,
    perspective = 8,
    panorama = 9,
    cubeStrip = 10,
};

/// What some of the camera types need besides the description.
struct RenderCameraOptions {
    /// An orthographic view is as wide as the perspective one at this distance, times `zoom`...
    float distance = 1.0f;
    float zoom = 1.0f;
    /// ...unless its width in world units is given.
    std::optional<float> orthoWidth;
    /// The world axis that a dome looks down.
    int axis = 2;
    /// A panorama's vertical field of view. An orthographic cylinder takes the number as its height.
    float fovVDegrees = 45.0f;
    RuxUtils::FishEyeCamera::Mirror mirror;
};

/// A mesher camera with the rays of one of the renderer's camera types. Types that see all around, and a
/// panorama that sees behind itself, get a dome that looks down; an unknown type gets the default camera.
/// Null when memory is short.
MesherCamera* createMesherRenderCamera(RenderCameraType type, const CameraDescription& description,
                                       const RenderCameraOptions& options, const MesherCameraSetup& setup);
