/*
 * Fills a PhysicalCameraParams from one of two camera classes: the renderer's, whose parameters
 * are looked up by name, and the host's, read through its accessors. Each reader compares the
 * class ID before it writes, so a caller can try one after the other on the same structure. The
 * renderer's reader overwrites field by field, while the host's replaces the whole structure at
 * once.
 */
#include "3dsMax/ruxo_render_max/cameras/physical_params.h"

#include "3dsMax/ruxo_render_max/host_params.h"

bool readRendererPhysicalCamera(Ticks time, CameraObject& camera, PhysicalCameraParams& params) {
    constexpr ClassId rendererPhysicalCameraId{0x405E3FEE, 0x4F6513BE};
    if (camera.ClassID() != rendererPhysicalCameraId) return false;

    const auto read = [&](const char16_t* name, float& field) {
        field = readFloatParam(&camera, name, time).value_or(field);
    };
    RuxUtils::LensAperture& aperture = params.aperture;
    read(u"lens_tilt", params.tiltVertical);
    read(u"lens_horTilt", params.tiltHorizontal);
    read(u"horizontal_shift", params.shiftHorizontal);
    read(u"vertical_shift", params.shiftVertical);
    read(u"zoom_factor", params.zoom);
    read(u"focus_distance", aperture.focusDistance);
    // Not a radius, but the mesher's rays pass through the lens's centre, where it has no effect.
    read(u"shutter_offset", aperture.apertureRadius);
    // A missing switch counts as off. The blade fields then keep what the caller passed in, which
    // for a default LensAperture is 0 blades.
    if (readIntParam(&camera, u"use_blades", time).value_or(0) != 0) {
        aperture.bladeCount = readIntParam(&camera, u"blades_number", time).value_or(aperture.bladeCount);
        read(u"blades_rotation", aperture.bladeRotation);
    }
    read(u"anisotropy", aperture.anisotropy);
    read(u"center_bias", aperture.centerBias);
    return true;
}

bool readHostPhysicalCamera(Ticks time, const CameraObject& camera, PhysicalCameraParams& params) {
    if (camera.ClassID() != PhysicalCameraObject::classId) return false;

    // The class ID test above is what makes this downcast valid.
    const auto& physical = static_cast<const PhysicalCameraObject&>(camera);
    const Point2 tilt = physical.tiltCorrection(time), shift = physical.lensShift(time);
    // Fields not named here go back to their defaults, so a blade count left from an earlier read
    // does not survive when the blades are off.
    params = {.tiltVertical = tilt.y,
              .tiltHorizontal = tilt.x,
              .shiftHorizontal = shift.x,
              .shiftVertical = shift.y,
              .zoom = physical.zoomFactor(time),
              .aperture = {.apertureRadius = physical.shutterOffset(time),
                           .focusDistance = physical.focusDistance(time),
                           .centerBias = physical.bokehCenterBias(time),
                           .anisotropy = physical.bokehAnisotropy(time)}};
    if (physical.usesBokehBlades(time)) {
        params.aperture.bladeCount = physical.bokehBladeCount(time);
        params.aperture.bladeRotation = toRadians(physical.bokehBladeRotationDegrees(time));
    }
    return true;
}
