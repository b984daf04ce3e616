#pragma once

#include "platform/host/object.h"

/// An object of the camera family. It looks down its negative z axis, with y up.
class CameraObject : public Object {
public:
    SuperClassId superClassId() const final { return SuperClassId::camera; }

    /// Horizontal, in radians.
    virtual float fieldOfView(Ticks time) const = 0;
    virtual bool isOrthographic() const = 0;
};

/// The host's own physical camera.
class PhysicalCameraObject : public CameraObject {
public:
    static constexpr ClassId classId{0x46697218, 0x28E8008D};
    ClassId ClassID() const final { return classId; }

    /// Both are horizontal, then vertical.
    virtual Point2 tiltCorrection(Ticks time) const = 0;
    virtual Point2 lensShift(Ticks time) const = 0;
    virtual float zoomFactor(Ticks time) const = 0;
    virtual float focusDistance(Ticks time) const = 0;
    virtual float shutterOffset(Ticks time) const = 0;
    virtual float bokehAnisotropy(Ticks time) const = 0;
    virtual float bokehCenterBias(Ticks time) const = 0;
    virtual bool usesBokehBlades(Ticks time) const = 0;
    virtual int32_t bokehBladeCount(Ticks time) const = 0;
    virtual float bokehBladeRotationDegrees(Ticks time) const = 0;
};
