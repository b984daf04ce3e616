#pragma once

#include "platform/host/types.h"
#include "platform/simulator/mesher_camera.h"

/// One float below pi. The sizes of domes depend on that last bit.
inline constexpr float almostPi = 3.1415925f;

constexpr float toRadians(float degrees) {
    return static_cast<float>(degrees * std::numbers::pi / 180.0);
}

constexpr float toDegrees(float radians) {
    return static_cast<float>(radians * 180.0 / std::numbers::pi);
}

/// A computed side of an image as a number of pixels: truncated, and at least 1 whatever went into it.
constexpr int32_t toPixelCount(double side) {
    return std::max(saturateToInt(side), 1);
}

/// An image's sides in pixels.
struct ImageSize {
    ImageSize() = default;
    explicit ImageSize(const CameraDescription& camera)
        : width(static_cast<float>(camera.width)), height(static_cast<float>(camera.height)) {}

    Point2 center() const { return {width * 0.5f, height * 0.5f}; }

    float width = 320.0f, height = 240.0f;
};

/// The equidistant polar mapping: `local`, a direction along right, up and forward, lands as far from the
/// image's centre as its angle from forward. The fields of view span the image.
Point2 projectPolar(const Vector& local, const ImageSize& size, float fovH, float fovV);

/// As `MesherCamera::intersectPlane`, for a ray in mesher space. A ray whose `direction` has almost no part
/// along the axis, as it is given, counts as parallel.
bool intersectAxisPlane(const Vector& origin, const Vector& direction, float planeHeight, int axis,
                        Vector& point);
