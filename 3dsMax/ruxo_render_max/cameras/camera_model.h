#pragma once

#include "3dsMax/ruxo_render_max/cameras/image_geometry.h"

namespace RuxUtils {

struct CameraRay {
    Vector origin, direction;
};

/// A place on the lens, each coordinate in [0, 1). The default is its centre.
struct LensSample {
    float u = 0.0f, v = 0.0f;
};

/// Base of the library's models of the renderer's cameras. They work in the host's world, and their angles
/// are in radians.
class Camera : public HeapObject {
public:
    virtual ~Camera() = default;

    /// False when the pixel sees nothing; `ray` is written all the same.
    virtual bool getRay(double x, double y, LensSample lens, CameraRay& ray) const = 0;
    /// False when the point is not seen. A model that cannot invert its rays gives (0, 0).
    virtual bool mapToScreen(const Vector& point, LensSample lens, Point2& pixel) const;
    /// Aims the camera from `from` at `target`.
    virtual void init(const Vector& from, const Vector& target, const Vector& upHint);
    virtual void setFrame(const CameraFrame& frame);
    virtual void setAuxiliary(int32_t number, float first, float second);
    virtual float depthOf(const Vector& point) const { return dot(point - position, direction); }
    virtual Vector projectPoint(const Vector& point) const { return point; }

    Vector position{}, right{1.0f, 0.0f, 0.0f}, up{0.0f, 0.0f, 1.0f}, direction{0.0f, 1.0f, 0.0f};
    int32_t auxInt = 0;
    float auxFloat0 = 0.0f, auxFloat1 = 0.0f;

protected:
    Camera() = default;
    explicit Camera(const ImageSize& size) : imageWidth(size.width), imageHeight(size.height) {}

    /// The world vector with these coordinates along the camera's axes.
    Vector along(double toRight, double toUp, double ahead) const {
        return right * static_cast<float>(toRight) + up * static_cast<float>(toUp) +
               direction * static_cast<float>(ahead);
    }

    float imageWidth = ImageSize().width, imageHeight = ImageSize().height;
    /// Undoes `along`.
    Transform inverseBasis = CameraFrame().basis().inverse();
};

} // namespace RuxUtils
