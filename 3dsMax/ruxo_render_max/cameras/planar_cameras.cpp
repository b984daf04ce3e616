/*
 * Converts between pixels and world space for a thin-lens perspective camera and for a parallel
 * projection. In the perspective one, getRay and mapToScreen take their lens point from the same
 * sampleLens, so with equal samples the second undoes the first; projectPoint ignores the lens.
 * PinholeCamera::setup has to run first, since it supplies the image size and the scales that
 * these methods use.
 */
#include "3dsMax/ruxo_render_max/cameras/planar_cameras.h"

namespace RuxUtils {

void PinholeCamera::setup(const ImageSize& size, float fov, float pixelAspect, const LensAperture& opening,
                          float zoom) {
    imageWidth = size.width;
    imageHeight = size.height;
    // The slope per column at depth 1: 90 degrees over 100 columns at zoom 1 gives 0.02, so the
    // edge, 50 columns out, has slope 1.
    scaleX = 2.0f * std::tan(fov * 0.5f) * zoom / size.width;
    // Negative because rows count downward while `up` points upward.
    scaleY = -scaleX / pixelAspect;
    aperture = opening;
    // Exponent for the sample's `u`. With u = 0.25 an unbiased sample lies at 0.5 of the radius; a
    // bias of 1 gives the power 0.5 and 0.71 of the radius, a bias of -1 the power 2 and 0.25.
    lensPower = opening.centerBias > 0.0f ? 1.0f / (1.0f + opening.centerBias) : 1.0f - opening.centerBias;
}

/// The rim is the unit circle, or the polygon in it that the blades leave open.
Point2 PinholeCamera::pointOnRim(float turn) const {
    if (aperture.bladeCount == 0) return {std::cos(2.0f * pi * turn), std::sin(2.0f * pi * turn)};
    const auto blades = static_cast<float>(aperture.bladeCount);
    // Picks an edge of the polygon and a place on it: with 6 blades, a turn of 0.3 gives 1.8, so
    // edge 1, from 60 to 120 degrees before rotation, at 0.8 of its length.
    const float blade = std::floor(blades * turn);
    const float alongEdge = blades * turn - blade;
    const float from = 2.0f * pi * blade / blades + aperture.bladeRotation;
    const float to = from + 2.0f * pi / blades;
    return {mix(std::cos(from), std::cos(to), alongEdge), mix(std::sin(from), std::sin(to), alongEdge)};
}

PinholeCamera::LensPoint PinholeCamera::sampleLens(LensSample lens) const {
    // The centre's rays depend on no lens setting, so a degenerate one must not reach them.
    if (lens.u == 0.0f && lens.v == 0.0f) return {0.0f, 0.0f, 1.0f};

    const float radius = aperture.apertureRadius * std::sqrt(std::pow(lens.u, lensPower));
    // One axis is multiplied and the other divided, which keeps the opening's area: 0.5 doubles
    // the width and halves the height.
    const float stretch =
        aperture.anisotropy > 0.0f ? 1.0f / (1.0f - aperture.anisotropy) : 1.0f + aperture.anisotropy;
    const Point2 rim = pointOnRim(lens.v);
    return {radius * rim.x * stretch, radius * rim.y / stretch, aperture.focusDistance};
}

bool PinholeCamera::getRay(double x, double y, LensSample lens, CameraRay& ray) const {
    const LensPoint from = sampleLens(lens);
    ray.origin = position + along(from.x, from.y, 0.0);
    // Aims at the pixel's point on the plane of focus, so the rays of all lens samples of one
    // pixel meet there.
    ray.direction = normalize(along((x - imageWidth * 0.5) * scaleX * from.focus - from.x,
                                    (y - imageHeight * 0.5) * scaleY * from.focus - from.y, from.focus));
    return true;
}

Point2 PinholeCamera::pixelOf(const Vector& local) const {
    return {local.x / local.z / scaleX + imageWidth * 0.5f, local.y / local.z / scaleY + imageHeight * 0.5f};
}

bool PinholeCamera::mapToScreen(const Vector& point, LensSample lens, Point2& pixel) const {
    constexpr float leastCosine = 0.001f;

    pixel = {};
    // Rejects points behind the camera or within about 0.06 degrees of sideways, ahead of the
    // division by depth below. The pixel is then zero.
    if (dot(normalize(point - position), direction) <= leastCosine) return false;
    const LensPoint from = sampleLens(lens);
    const Vector offset = along(from.x, from.y, 0.0);
    const Vector toPoint = point - position - offset;
    // Follows the line from the lens point through `point` to the plane of focus, because that is
    // where getRay places the pixel.
    const Vector inFocus =
        inverseBasis.transformVector(toPoint * (from.focus / dot(direction, toPoint)) + offset);
    if (inFocus.z < 0.0f) return false;
    pixel = pixelOf(inFocus);
    return true;
}

Vector PinholeCamera::projectPoint(const Vector& point) const {
    const float depth = depthOf(point);
    const Point2 pixel = pixelOf({dot(point - position, right), dot(point - position, up), depth});
    return {pixel.x, pixel.y, 1.0f / depth};
}

bool OrthoCamera::getRay(double x, double y, LensSample, CameraRay& ray) const {
    // Pixels differ in origin and share the direction; x = 0 starts half a view width to the left.
    ray = {position + along((x / imageWidth - 0.5) * viewWidth, (0.5 - y / imageHeight) * viewHeight, 0.0),
           direction};
    return true;
}

bool OrthoCamera::mapToScreen(const Vector& point, LensSample, Point2& pixel) const {
    const Vector offset = point - position;
    pixel = {(dot(offset, right) / viewWidth + 0.5f) * imageWidth,
             (0.5f - dot(offset, up) / viewHeight) * imageHeight};
    return depthOf(point) > 0.0f;
}

} // namespace RuxUtils
