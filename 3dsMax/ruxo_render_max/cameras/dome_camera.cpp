/*
 * Maps between pixels and directions for a dome camera, and tests whether such a camera sees a
 * plane in one piece. Both mappings measure the angle from the view direction and apply the same
 * mirroring, so each undoes the other. The coverage test probes a few rows and columns through
 * intersectPlane; when it fails, a caller can build a downward camera with turnedDownward and run
 * setup again.
 */
#include "3dsMax/ruxo_render_max/cameras/dome_camera.h"

namespace {

/// Whether the lines at 0, half of `lineCount` and twice that hold no hit after a gap after a hit.
template <typename Hits>
bool areLinesUnbroken(int lineCount, int lineLength, Hits hits) {
    // 101 lines give 0, 50 and 100; 100 lines give 0, 49 and 98. With 1 or 2 lines the step would
    // be 0 and the loop would not end, so the caller has to rule those out.
    for (int64_t line = 0; line < lineCount; line += (lineCount - 1) / 2) {
        bool seenHit = false, gapAfterHit = false;
        for (int along = 0; along < lineLength; ++along) {
            const bool hit = hits(static_cast<float>(along), static_cast<float>(line));
            // The test uses the state left by the pixels before this one. Miss, hit, hit, miss
            // passes; hit, miss, hit fails at the third pixel.
            if (hit && gapAfterHit) return false;
            gapAfterHit = seenHit && !hit;
            seenHit = seenHit || hit;
        }
    }
    return true;
}

} // namespace

void MesherCameraRuxoDome::setup(const CameraDescription& camera, bool, bool) {
    description = camera;
    // The axes are orthogonal in the world, so a negative triple product here means that the
    // mesher transform flips handedness.
    mirrorX = dot(camera.mesherDirection, cross(camera.mesherUp, camera.mesherRight)) < 0.0f;
    CameraFrame frame = camera.frame();
    if (camera.pixelAspect != 0.0f) frame.up /= camera.pixelAspect;
    localFrame = frame.basis();
    localFrameInverse = localFrame.inverse();
}

Vector MesherCameraRuxoDome::pixelToLocalDirection(float x, float y) const {
    constexpr float atCenter = 1e-6f;

    const Point2 center = ImageSize(description).center();
    // At the centre the radius is 0, and the division for `spread` below would have no result.
    if (std::abs(x - center.x) < atCenter && std::abs(y - center.y) < atCenter)
        return normalize(localFrame.axis[2]);
    // Both coordinates run from -1 to 1 across the image. With a fovH of pi, a point halfway from
    // the centre to the right edge has radius 0.5 and so an angle of 45 degrees.
    const float across = (mirrorX ? center.x - x : x - center.x) / center.x;
    const float upward = (center.y - y) / center.y;
    const float radius = std::hypot(across, upward);
    const float angle = radius * description.fovH * 0.5f;
    // Scales the offset to the length of the sine, which together with the cosine ahead makes a
    // unit vector.
    const float spread = std::sin(angle) / radius;
    return normalize(localFrame.transformVector({across * spread, upward * spread, std::cos(angle)}));
}

Vector MesherCameraRuxoDome::worldToScreen(const Vector& point) const {
    constexpr float narrowestOpening = 1e-4f;

    // projectPolar divides by the field of view, so an almost closed one gets a fixed answer.
    if (description.fovH < narrowestOpening) return {0.0f, 0.0f, 1.0f};
    const Vector toPoint = description.mesherToWorld.transformPoint(point) - description.position;
    Vector local = localFrameInverse.transformVector(toPoint);
    if (mirrorX) local.x = -local.x;
    // fovH serves both axes, as it does in pixelToLocalDirection; fovV plays no part in this
    // camera's mappings.
    const Point2 pixel = projectPolar(local, ImageSize(description), description.fovH, description.fovH);
    // The third value is the distance in mesher units, not the depth along the view, so it is not
    // negative even behind the camera.
    return {pixel.x, pixel.y, length(description.worldToMesher.transformVector(toPoint))};
}

Vector MesherCameraRuxoDome::pixelDirection(float x, float y) const {
    return description.worldToMesher.transformVector(pixelToLocalDirection(x, y));
}

bool MesherCameraRuxoDome::intersectPlane(float x, float y, float planeHeight, int axis,
                                          Vector& point) const {
    // intersectAxisPlane judges parallel rays by the direction as given. Unit length keeps that
    // limit independent of the mesher's scale.
    return intersectAxisPlane(description.mesherPosition, normalize(pixelDirection(x, y)), planeHeight, axis,
                              point);
}

CameraDescription turnedDownward(CameraDescription camera, int axis, double width, double height) {
    camera.width = toPixelCount(width);
    camera.height = toPixelCount(height);
    camera.setFrame(camera.axisDownFrame(axis), camera.worldToMesher);
    // Both angles are set outright, because setFovH would scale the vertical one by the image's
    // sides.
    camera.setFovs(almostPi, almostPi);
    return camera;
}

bool hasContiguousPlaneCoverage(const MesherCamera& camera, int axis, float planeHeight) {
    // The first, middle and last rows and columns are probed.
    constexpr int fewestProbedLines = 3;
    const int width = camera.description.width, height = camera.description.height;
    if (width < fewestProbedLines || height < fewestProbedLines) return true;
    const auto hits = [&](float x, float y) {
        Vector point;
        return camera.intersectPlane(x, y, planeHeight, axis, point);
    };
    // The second call walks the columns: there the place along the line is y, and the line itself
    // is x.
    return areLinesUnbroken(height, width, hits) &&
           areLinesUnbroken(width, height, [&](float y, float x) { return hits(x, y); });
}
