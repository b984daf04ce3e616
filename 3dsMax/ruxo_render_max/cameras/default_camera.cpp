/*
 * Projects through one matrix, whose axes are pixel steps and the view direction, and through its
 * inverse. setup builds both, along with the image centre that the mappings add or subtract, so it
 * comes before any other call.
 */
#include "3dsMax/ruxo_render_max/cameras/default_camera.h"

void MesherCameraDefault::setup(const CameraDescription& camera) {
    const ImageSize size(camera);
    centerX = size.center().x;
    centerY = size.center().y;

    // The description keeps the axes that span the image at distance 1.
    const float opening = 2.0f * std::tan(camera.fovH * 0.5f);
    // With a fovH of 90 degrees the opening is 2, so a 320 by 240 image gets a right axis of
    // length 2 and an up axis of 1.5.
    CameraFrame frame = camera.frame();
    frame.right *= opening;
    frame.up *= size.height * opening / size.width;
    description = camera;
    description.setFrame(frame, camera.worldToMesher);

    // The description has its copy by now, so the axes can shrink to one pixel: 2 / 320 = 0.00625.
    // Up turns negative because pixel rows count downward.
    frame.right /= size.width;
    frame.up /= -size.height;
    if (camera.pixelAspect != 0.0f) frame.up /= camera.pixelAspect;
    screenToMesher = frame.basis().then(camera.worldToMesher);
    mesherToScreen = screenToMesher.inverse();
}

Vector MesherCameraDefault::worldToScreen(const Vector& point) const {
    const Vector p = mesherToScreen.transformPoint(point);
    return {p.x / std::abs(p.z) + centerX, p.y / std::abs(p.z) + centerY, p.z};
}

Vector MesherCameraDefault::pixelDirection(float x, float y) const {
    // Not of length 1: the part along the view is 1 at every pixel, so the vector grows toward the
    // edges.
    return screenToMesher.transformVector({x - centerX, y - centerY, 1.0f});
}

bool MesherCameraDefault::intersectPlane(float x, float y, float planeHeight, int axis, Vector& point) const {
    return intersectAxisPlane(description.mesherPosition, pixelDirection(x, y), planeHeight, axis, point);
}

MesherCamera* createDefaultMesherCamera(const CameraDescription& camera) {
    auto* made = new MesherCameraDefault;
    if (made) made->setup(camera);
    return made;
}
