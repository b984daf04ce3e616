#pragma once

#include "3dsMax/ruxo_render_max/cameras/image_geometry.h"

/// The angle from the view direction grows evenly from the image's centre, to half of `fovH` on the ellipse
/// that fills the image.
class MesherCameraRuxoDome final : public MesherCamera {
public:
    /// The renderer's two flips mirror the picture and not what it shows, so the mesher has no use for them.
    void setup(const CameraDescription& camera, bool flipX = false, bool flipY = false);

    Vector worldToScreen(const Vector& point) const override;
    Vector pixelDirection(float x, float y) const override;
    bool intersectPlane(float x, float y, float planeHeight, int axis, Vector& point) const override;

    /// Of length 1, in the host's world.
    Vector pixelToLocalDirection(float x, float y) const;

private:
    /// From coordinates along right, up and direction to the host's world.
    Transform localFrame = Transform::identity();
    Transform localFrameInverse = Transform::identity();
    /// The frame is left-handed in mesher space.
    bool mirrorX = false;
};

/// The same camera as a half sphere that looks down `axis`, with an image of the given size.
CameraDescription turnedDownward(CameraDescription camera, int axis, double width, double height);

/// Whether, along the outer and middle rows and columns, the pixels that see the plane form unbroken runs.
bool hasContiguousPlaneCoverage(const MesherCamera& camera, int axis, float planeHeight);
