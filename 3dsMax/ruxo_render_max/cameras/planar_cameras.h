#pragma once

#include "3dsMax/ruxo_render_max/cameras/camera_model.h"

// The models whose image is a plane.
namespace RuxUtils {

/// The opening of a thin lens, and how far away it is sharp.
struct LensAperture {
    float apertureRadius = 0.0f;
    float focusDistance = 1.0f;
    /// 0 makes the opening round.
    int32_t bladeCount = 0;
    float bladeRotation = 0.0f;
    /// Positive values move the samples toward the rim, negative ones toward the centre.
    float centerBias = 0.0f;
    /// From -1 to 1: stretches the opening vertically or horizontally.
    float anisotropy = 0.0f;
};

/// A perspective camera with a thin lens.
class PinholeCamera final : public Camera {
public:
    /// `zoom` scales the image plane, so that a larger one shows more.
    void setup(const ImageSize& size, float fov, float pixelAspect, const LensAperture& opening, float zoom);

    bool getRay(double x, double y, LensSample lens, CameraRay& ray) const override;
    bool mapToScreen(const Vector& point, LensSample lens, Point2& pixel) const override;
    /// The pixel's x and y, and 1 / depth.
    Vector projectPoint(const Vector& point) const override;

private:
    /// Where a ray leaves the lens, along right and up, and the depth at which it meets its pixel's others.
    struct LensPoint {
        float x, y, focus;
    };
    LensPoint sampleLens(LensSample lens) const;
    Point2 pointOnRim(float turn) const;
    /// For a vector with these coordinates along the camera's axes.
    Point2 pixelOf(const Vector& local) const;

    float scaleX = 1.0f, scaleY = -1.0f;
    LensAperture aperture;
    float lensPower = 1.0f;
};

class OrthoCamera final : public Camera {
public:
    /// The view's sides are in world units.
    OrthoCamera(const ImageSize& size, float viewWidth, float viewHeight)
        : Camera(size), viewWidth(viewWidth), viewHeight(viewHeight) {}

    bool getRay(double x, double y, LensSample lens, CameraRay& ray) const override;
    /// Writes the pixel also for a point behind the camera.
    bool mapToScreen(const Vector& point, LensSample lens, Point2& pixel) const override;

private:
    float viewWidth, viewHeight;
};

} // namespace RuxUtils
