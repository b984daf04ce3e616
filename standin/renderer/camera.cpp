/*
 * Places a camera by its position and target, and turns image points into world rays. In its own
 * space the camera looks along negative z, with x to the right and y up.
 */
#include "standin/renderer/world.h"

using namespace RuxUtils;

namespace standin {

CameraRecord cameraLookingAt(const Vector& position, const Vector& target, float fov, int width, int height) {
    const Vector back = normalizeOrX(position - target);
    const Vector right = normalizeOrX(cross(Vector(0.0f, 0.0f, 1.0f), back));
    return {.placement = {{right, cross(back, right), back}, position},
            .fov = fov,
            .imageWidth = width,
            .imageHeight = height,
            .targetDistance = length(position - target)};
}

Ray cameraRay(const CameraRecord& camera, float x, float y) {
    // Both axes are divided by the width, which keeps pixels square: in a 200 by 100 image, (0, 0)
    // becomes (-0.5, 0.25).
    const auto width = static_cast<float>(camera.imageWidth);
    const auto height = static_cast<float>(camera.imageHeight);
    // In image widths from the centre.
    const Vector onImage((x - 0.5f * width) / width, (0.5f * height - y) / width, 0.0f);
    const Vector forward(0.0f, 0.0f, -1.0f);
    const Transform& toWorld = camera.placement;
    if (camera.projection == Projection::orthographic)
        return {toWorld.transformPoint(onImage * camera.orthographicWidth()),
                toWorld.transformVector(forward)};
    // At the image's side edges the offset is tan(fov / 2), so `fov` is the horizontal angle in
    // radians. The direction is not normalized.
    return {toWorld.offset,
            toWorld.transformVector(forward + onImage * (2.0f * std::tan(0.5f * camera.fov)))};
}

} // namespace standin
