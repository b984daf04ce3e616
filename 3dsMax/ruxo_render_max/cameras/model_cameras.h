#pragma once

#include "3dsMax/ruxo_render_max/cameras/approximators.h"
#include "3dsMax/ruxo_render_max/cameras/planar_cameras.h"

#include <memory>

/// Base of the mesher cameras that take their rays from a model of a renderer camera.
class MesherCameraOverModel : public MesherCamera {
public:
    Vector worldToScreen(const Vector& point) const final;
    Vector pixelDirection(float x, float y) const final;
    bool intersectPlane(float x, float y, float planeHeight, int axis, Vector& point) const final;

private:
    virtual const RuxUtils::Camera& model() const = 0;
    /// `point` is in the host's world.
    virtual Point2 pixelOf(const Vector& point) const = 0;
};

/// The lens settings of a physical camera, the host's or the renderer's.
struct PhysicalCameraParams {
    float tiltVertical = 0.0f, tiltHorizontal = 0.0f;
    float shiftHorizontal = 0.0f, shiftVertical = 0.0f;
    float zoom = 1.0f;
    /// Its focus distance also serves as the target distance of a viewport and of a stereo pair.
    RuxUtils::LensAperture aperture{.apertureRadius = 1.0f, .focusDistance = 1800.0f};
};

/// A thin-lens camera whose frame is bent by tilt and shift.
class MesherCameraPhysical final : public MesherCameraOverModel {
public:
    void setup(const CameraDescription& camera, const PhysicalCameraParams& params);

private:
    const RuxUtils::Camera& model() const override { return lens; }
    Point2 pixelOf(const Vector& point) const override;

    RuxUtils::PinholeCamera lens;
    /// For the points that the lens does not see.
    MapToScreenApproximatorSphere fallbackMapping;
};

/// Answers for one of the renderer's own camera types.
class MesherCameraRuxoOverride final : public MesherCameraOverModel {
public:
    /// Aims `model`. With an approximator, that and not the model maps points to pixels.
    MesherCameraRuxoOverride(const CameraDescription& aim, std::unique_ptr<RuxUtils::Camera> model,
                             std::unique_ptr<MapToScreenApproximator> approximator, bool screenMappable);

    bool isScreenMappable() const override { return screenMappable; }

private:
    const RuxUtils::Camera& model() const override { return *camera; }
    Point2 pixelOf(const Vector& point) const override;

    std::unique_ptr<RuxUtils::Camera> camera;
    std::unique_ptr<MapToScreenApproximator> approximator;
    bool screenMappable;
};
