#pragma once

#include "3dsMax/ruxo_render_max/cameras/model_cameras.h"
#include "platform/host/camera.h"

// Each answers false, and leaves `params` alone, when the camera is of another class.

/// A parameter that the camera lacks leaves its field as it is.
bool readRendererPhysicalCamera(Ticks time, CameraObject& camera, PhysicalCameraParams& params);
bool readHostPhysicalCamera(Ticks time, const CameraObject& camera, PhysicalCameraParams& params);
