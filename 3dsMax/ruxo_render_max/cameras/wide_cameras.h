#pragma once

#include "3dsMax/ruxo_render_max/cameras/camera_model.h"

// The models that can see half of the surroundings or more.
namespace RuxUtils {

/// Base of the models whose columns are evenly spaced meridians.
class MeridianCamera : public Camera {
protected:
    MeridianCamera(const ImageSize& size, float fovH, float scaleY)
        : Camera(size), scaleX(fovH / (2.0f * pi * size.width)), scaleY(scaleY) {}

    /// The ray of column `x` whose latitude has this sine and cosine.
    CameraRay rayAt(double x, double sine, double cosine) const;
    /// How far up from the middle row `y` lies, where the poles are 1 apart.
    double heightOf(double y) const { return (imageHeight * 0.5 - y) * scaleY; }

    /// Full turns per column.
    float scaleX;
    float scaleY;
};

/// Its rows are evenly spaced in latitude.
class SphereCamera final : public MeridianCamera {
public:
    SphereCamera(const ImageSize& size, float fovH);

    bool getRay(double x, double y, LensSample lens, CameraRay& ray) const override;
    bool mapToScreen(const Vector& point, LensSample lens, Point2& pixel) const override;
};

/// Base of the models whose rows are evenly spaced in the sine of latitude. Rows beyond a pole wrap to the
/// other.
class SineLatitudeCamera : public MeridianCamera {
public:
    bool getRay(double x, double y, LensSample lens, CameraRay& ray) const override;

protected:
    using MeridianCamera::MeridianCamera;
};

class WarpedSphereCamera final : public SineLatitudeCamera {
public:
    WarpedSphereCamera(const ImageSize& size, float fovH, float fovV);
};

class PanoramaCamera final : public SineLatitudeCamera {
public:
    PanoramaCamera(const ImageSize& size, float fovH, float fovV)
        : SineLatitudeCamera(size, fovH, std::sin(fovV * 0.5f) / size.height) {}
};

class CylindricCamera final : public Camera {
public:
    /// Without `perspectiveVertical` a column's rays are parallel, and span `orthoHeight` world units.
    CylindricCamera(const ImageSize& size, float fovH, float fovV, bool perspectiveVertical,
                    float orthoHeight);

    bool getRay(double x, double y, LensSample lens, CameraRay& ray) const override;

private:
    float fovH;
    float scaleY;
    float orthoHeight;
    bool perspectiveVertical;
};

/// Looks backward into a mirror ball of radius 1, so it stores `right` and `direction` negated.
class FishEyeCamera final : public Camera {
public:
    struct Mirror {
        /// Places the ball so that it just fills the smaller field of view, whatever `sphereDistance` says.
        bool autoFit = true;
        float sphereDistance = 2.0f;
        /// 1 is a true reflection.
        float curve = 1.0f;
    };

    FishEyeCamera(const ImageSize& size, float fovH, float fovV, const Mirror& mirror, float apertureRadius);

    /// A pixel that misses the ball gets the ray that passes it by.
    bool getRay(double x, double y, LensSample lens, CameraRay& ray) const override;
    void setFrame(const CameraFrame& frame) override;

private:
    float scaleX, scaleY;
    float curve;
    /// Along right, up and the stored direction.
    Vector sphereCenter;
    float apertureRadius;
};

} // namespace RuxUtils
