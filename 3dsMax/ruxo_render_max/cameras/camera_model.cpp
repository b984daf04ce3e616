/*
 * Aims a camera model and keeps its inverse basis in step with its axes. init only turns a target
 * into a frame and hands it to the virtual setFrame, so an override there sees both ways of
 * aiming.
 */
#include "3dsMax/ruxo_render_max/cameras/camera_model.h"

namespace RuxUtils {

bool Camera::mapToScreen(const Vector&, LensSample, Point2& pixel) const {
    pixel = {};
    return true;
}

void Camera::init(const Vector& from, const Vector& target, const Vector& upHint) {
    const Vector ahead = normalize(target - from);
    // An upHint along the view makes this product zero, which leaves no usable side axis.
    const Vector side = normalize(cross(ahead, upHint));
    setFrame({from, ahead, normalize(cross(side, ahead)), side});
}

void Camera::setFrame(const CameraFrame& frame) {
    position = frame.position;
    direction = frame.direction;
    up = frame.up;
    right = frame.right;
    inverseBasis = frame.basis().inverse();
}

void Camera::setAuxiliary(int32_t number, float first, float second) {
    auxInt = number;
    auxFloat0 = first;
    auxFloat1 = second;
}

} // namespace RuxUtils
