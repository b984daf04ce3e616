/*
 * Computes the rays of the wide-angle models: two ways of spacing rows on a sphere, a cylinder,
 * and a mirror ball. The spherical ones share MeridianCamera, where heightOf turns a row into a
 * height, the subclass turns that into a sine and cosine of latitude, and rayAt adds the column's
 * longitude. None of the spheres or the cylinder uses the lens sample. SphereCamera is the one
 * model here that also maps points back to pixels.
 */
#include "3dsMax/ruxo_render_max/cameras/wide_cameras.h"

namespace RuxUtils {
namespace {

constexpr double halfTurn = std::numbers::pi;

/// The `scaleY` of the two spherical models. The rows never span more than pole to pole.
float sphericalRowScale(const ImageSize& size, float fov) {
    // For 200 by 100 pixels and a full turn the product is about 4.9, which is cut to pi. The
    // scale becomes 0.01, so the top row, 50 above the middle, has height 0.5, the pole.
    return std::min(size.height / size.width * (pi / 2.0f) * fov, pi) / (pi * size.height);
}

// The mirror ball's discriminant subtracts two products that can be nearly equal, where float
// rounding would swamp the difference.
double dotInDouble(const Vector& a, const Vector& b) {
    return double{a.x} * b.x + double{a.y} * b.y + double{a.z} * b.z;
}

} // namespace

CameraRay MeridianCamera::rayAt(double x, double sine, double cosine) const {
    // With 90 degrees over 100 columns `scaleX` is 0.0025 turns, so the right edge lies at 50 *
    // 0.0025 turns, or 45 degrees.
    const double longitude = (x - imageWidth * 0.5) * scaleX * 2.0 * halfTurn;
    return {position, normalize(along(cosine * std::sin(longitude), sine, cosine * std::cos(longitude)))};
}

SphereCamera::SphereCamera(const ImageSize& size, float fovH)
    : MeridianCamera(size, fovH, sphericalRowScale(size, fovH)) {}

bool SphereCamera::getRay(double x, double y, LensSample, CameraRay& ray) const {
    const double latitude = heightOf(y) * halfTurn;
    ray = rayAt(x, std::sin(latitude), std::cos(latitude));
    return true;
}

bool SphereCamera::mapToScreen(const Vector& point, LensSample, Point2& pixel) const {
    const Vector toPoint = normalize(point - position);
    // Both components keep their signs, so points behind the camera get a longitude as well. That
    // is why the method returns true throughout, even for pixels outside the image.
    const float longitude = std::atan2(dot(toPoint, right), dot(toPoint, direction));
    // Rounding can push the dot product just past 1, where the arcsine is NaN.
    const float latitude = std::asin(std::clamp(dot(toPoint, up), -1.0f, 1.0f));
    pixel = {imageWidth * 0.5f + longitude / (2.0f * pi * scaleX),
             imageHeight * 0.5f - latitude / (pi * scaleY)};
    return true;
}

bool SineLatitudeCamera::getRay(double x, double y, LensSample, CameraRay& ray) const {
    double sine = 2.0 * heightOf(y);
    // A height of 0.6 gives the sine 1.2, which becomes -0.8. This keeps the square root below
    // real for sines up to 3 either way.
    if (sine < -1.0) sine += 2.0;
    if (sine > 1.0) sine -= 2.0;
    ray = rayAt(x, sine, std::sqrt(1.0 - sine * sine));
    return true;
}

// Scales its rows by the vertical angle, where SphereCamera uses the horizontal one.
WarpedSphereCamera::WarpedSphereCamera(const ImageSize& size, float fovH, float fovV)
    : SineLatitudeCamera(size, fovH, sphericalRowScale(size, fovV)) {}

CylindricCamera::CylindricCamera(const ImageSize& size, float fovH, float fovV, bool perspectiveVertical,
                                 float orthoHeight)
    : Camera(size), fovH(fovH), scaleY(2.0f * std::tan(fovV * 0.5f) * size.height / size.width),
      orthoHeight(orthoHeight), perspectiveVertical(perspectiveVertical) {}

bool CylindricCamera::getRay(double x, double y, LensSample, CameraRay& ray) const {
    const double longitude = (x / imageWidth - 0.5) * fovH;
    const double height = 0.5 - y / imageHeight;
    // In the parallel case the row moves the origin instead of tilting the ray: with a height of
    // 45, row 0 starts 22.5 above the camera.
    ray.origin = perspectiveVertical ? position : position + along(0.0, height * orthoHeight, 0.0);
    ray.direction = normalize(
        along(std::sin(longitude), perspectiveVertical ? height * scaleY : 0.0, std::cos(longitude)));
    return true;
}

// The tangents are those of the whole angles, as in the renderer.
FishEyeCamera::FishEyeCamera(const ImageSize& size, float fovH, float fovV, const Mirror& mirror,
                             float apertureRadius)
    : Camera(size), scaleX(2.0f * std::tan(fovH) / size.width), scaleY(2.0f * std::tan(fovV) / size.width),
      curve(mirror.curve),
      sphereCenter(
          0.0f, 0.0f,
          std::max(mirror.autoFit ? 1.0f / std::sin(std::min(fovH, fovV)) : mirror.sphereDistance, 1.0f)),
      apertureRadius(apertureRadius) {}

bool FishEyeCamera::getRay(double x, double y, LensSample lens, CameraRay& ray) const {
    constexpr float grazing = 1e-6f;
    const auto toWorld = [this](const Vector& local) { return along(local.x, local.y, local.z); };

    const float lensRadius = std::sqrt(lens.u) * apertureRadius;
    const Vector from = Vector(std::cos(2.0f * pi * lens.v), std::sin(2.0f * pi * lens.v), 0.0f) * lensRadius;
    // Columns run backward because the stored `right` is negated.
    const Vector toward(static_cast<float>((imageWidth * 0.5 - x) * scaleX),
                        static_cast<float>((imageHeight * 0.5 - y) * scaleY), 1.0f);

    // Intersects the ray with the unit ball by solving a*t*t + 2*b*t + c = 0, with `offset`
    // measured from the ball's centre.
    const Vector offset = from - sphereCenter;
    const double a = dotInDouble(toward, toward), b = dotInDouble(toward, offset),
                 c = dotInDouble(offset, offset) - 1.0;
    const double discriminant = b * b - a * c;
    // A negative `c` means the lens point is inside the ball. The negated comparison also sends a
    // NaN discriminant down this path.
    if (c < 0.0 || !(discriminant >= grazing)) {
        ray = {position + toWorld(from), normalize(toWorld(toward))};
        return false;
    }

    // The smaller root is the near side of the ball. The radius is 1, so the vector from the
    // centre to the hit is already a unit normal.
    const Vector normal = offset + toward * static_cast<float>((-b - std::sqrt(discriminant)) / a);
    // With a curve of 1 the factor is 2, the usual mirror formula.
    const Vector reflected = toward * curve - normal * (2.0f * (2.0f - curve) * dot(normal, toward));
    // The hit is placed around the camera's position, as if the ball's centre were there.
    ray = {position + toWorld(normal), normalize(toWorld(reflected))};
    return true;
}

void FishEyeCamera::setFrame(const CameraFrame& frame) {
    // Negating two axes is a half turn about `up`. The middle pixel's ray runs along the stored
    // direction, hits the ball head-on and comes back along the frame's real direction.
    Camera::setFrame({frame.position, -frame.direction, frame.up, -frame.right});
}

} // namespace RuxUtils
