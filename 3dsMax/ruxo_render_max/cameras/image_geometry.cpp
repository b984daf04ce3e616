/*
 * Holds the two calculations that the camera classes share: a polar projection from direction to
 * pixel, and the meeting of a ray with an axis-aligned plane.
 */
#include "3dsMax/ruxo_render_max/cameras/image_geometry.h"

Point2 projectPolar(const Vector& local, const ImageSize& size, float fovH, float fovV) {
    constexpr float nearAxis = 1e-4f;

    const Point2 center = size.center();
    const Vector unit = normalize(local);
    const float sine = std::hypot(unit.x, unit.y);
    // The negated test also sends NaN to the centre. A direction straight behind lands there too,
    // since its sine is 0.
    if (!(sine >= nearAxis)) return center;
    const float anglePerSine = std::atan2(sine, unit.z) / sine;
    // A direction straight to the right has an angle of pi / 2; with a fovH of pi and a width of
    // 320 it lands at 160 + 160 = 320, the right edge.
    return {center.x + unit.x * anglePerSine / fovH * size.width,
            center.y - unit.y * anglePerSine / fovV * size.height};
}

bool intersectAxisPlane(const Vector& origin, const Vector& direction, float planeHeight, int axis,
                        Vector& point) {
    constexpr float parallel = 1e-6f;

    if (axis < 0 || axis > 2 || std::abs(direction[axis]) < parallel) return false;
    const Vector unit = normalize(direction);
    const float distance = (planeHeight - origin[axis]) / unit[axis];
    const Vector hit = origin + unit * distance;
    // A plane behind the origin is no hit, while an origin on the plane is one at distance 0. On
    // failure `point` stays untouched.
    if (distance < 0.0f || !isFinite(hit)) return false;
    point = hit;
    return true;
}
