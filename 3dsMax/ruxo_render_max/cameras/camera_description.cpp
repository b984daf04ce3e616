/*
 * Keeps a camera's pose in world and mesher space together with its transforms and fields of view.
 * The setters don't refresh one another: setTransform leaves the mesher axes as they were, so
 * setFrame has to be given the same transform.
 */
#include "platform/simulator/mesher_camera.h"

void CameraDescription::setFrame(const CameraFrame& frame, const Transform& toMesher) {
    position = frame.position;
    direction = frame.direction;
    up = frame.up;
    right = frame.right;
    mesherPosition = toMesher.transformPoint(position);
    mesherDirection = toMesher.transformVector(direction);
    mesherUp = toMesher.transformVector(up);
    mesherRight = toMesher.transformVector(right);
}

void CameraDescription::setTransform(const Transform& toMesher) {
    worldToMesher = toMesher;
    mesherToWorld = toMesher.inverse();
}

void CameraDescription::setFovs(float horizontal, float vertical) {
    fovH = horizontal;
    fovV = vertical;
}

void CameraDescription::setFovH(float horizontal) {
    fovH = horizontal;
    // The angle itself is scaled by the sides, not its tangent: 640 by 480 with 1.0 gives 0.75.
    // While a side is still 0, fovV keeps its old value.
    if (width != 0 && height != 0) fovV = static_cast<float>(height) * fovH / static_cast<float>(width);
}

CameraFrame CameraDescription::axisDownFrame(int axis) const {
    CameraFrame down{.position = position, .direction{}};
    down.direction[axis] = -1.0f;
    if (axis == 2) down.up = {0.0f, 1.0f, 0.0f};
    return down;
}
