#include "3dsMax/ruxo_render_max/cameras/approximators.h"

namespace {

/// The angle from straight ahead to a direction that goes `aside` and `ahead`, with the sign of `aside`.
float angleFromAhead(float aside, float ahead) {
    const float reach = std::hypot(aside, ahead);
    const float angle = std::acos(std::clamp(reach == 0.0f ? ahead : ahead / reach, -1.0f, 1.0f));
    return aside < 0.0f ? -angle : angle;
}

} // namespace

Point2 MapToScreenApproximatorCylinder::project(const Vector& direction) const {
    const Vector local = normalize(inverseBasis.transformVector(direction));
    const float across = angleFromAhead(local.x, local.z) / fovH;
    const float upward = orthoVertical ? local.y / vertical : std::tan(angleFromAhead(local.y, local.z));
    const Point2 center = size.center();
    return {std::trunc(center.x) + across * size.width, std::trunc(center.y) - upward * size.height};
}

Point2 MapToScreenApproximatorSphere::project(const Vector& direction) const {
    return projectPolar(inverseBasis.transformVector(direction), size, fovH, fovV);
}
