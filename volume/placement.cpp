/*
 * Stores the grid's and the gizmo's transforms at shutter open and close, and answers for times
 * between by blending the two. setTransforms also derives the inverses, the scales and the motion
 * from open to close, so it must run before the getters that read them. With motion blur off, the
 * getters that take a time use the open state.
 */
#include "volume/volume_shader.h"

namespace {

float meanAxisLength(const Transform& tm) {
    return tm.axisLengthSum() * (1.0f / 3.0f);
}

/// The angle by which the axes of `open` turn about the unit vector `pole` to become those of `close`.
float angleAbout(const Vector& pole, const Transform& open, const Transform& close) {
    // Each axis is flattened onto the plane across the pole, and the sums weigh longer projections
    // more. For a quarter turn about z of unit axes, x and y each add 1 to the sine and 0 to the
    // cosine, and atan2(2, 0) gives 90 degrees.
    float sine = 0.0f;
    float cosine = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const Vector from = open.axis[k] - pole * dot(pole, open.axis[k]);
        const Vector to = close.axis[k] - pole * dot(pole, close.axis[k]);
        sine += dot(pole, cross(from, to));
        cosine += dot(from, to);
    }
    return std::atan2(sine, cosine);
}

/// The turn from `open` to `close`: along its pole, as long as its angle.
Vector turnBetween(const Transform& open, const Transform& close) {
    constexpr float smallAngle = 0.0001f;
    Vector estimate{};
    for (int k = 0; k < 3; ++k) {
        const float sizeSqr = lengthSqr(close.axis[k]);
        if (sizeSqr > 0.0f) estimate += cross(open.axis[k], close.axis[k]) * 0.5f / sizeSqr;
    }
    // The estimate is as long as the sine of the angle for unit axes: 0.5 for 30 degrees. For tiny
    // turns that equals the angle closely enough, and normalizing a vector near zero is avoided.
    if (length(estimate) < smallAngle) return estimate;
    const Vector pole = normalize(estimate);
    return pole * angleAbout(pole, open, close);
}

// Cofactors carry normals through uneven scaling without an inverse; the results are not unit
// length. The sign keeps normals outward under mirroring.
Transform outwardCofactors(const Transform& tm) {
    const float sign = tm.determinant() < 0.0f ? -1.0f : 1.0f;
    Transform cofactors{};
    for (int k = 0; k < 3; ++k) cofactors.axis[k] = cross(tm.axis[(k + 1) % 3], tm.axis[(k + 2) % 3]) * sign;
    return cofactors;
}

} // namespace

void VolumeShader::setTransforms(const Transform& worldToGridAtOpen, const Transform& worldToGridAtClose,
                                 const Transform& frameGridTm) {
    worldToGridOpen = worldToGridAtOpen;
    worldToGridClose = worldToGridAtClose;
    gridTm = frameGridTm;
    gridToWorldOpen = worldToGridOpen.inverse();
    gridToWorldClose = worldToGridClose.inverse();
    scaleOpen = meanAxisLength(worldToGridOpen);
    scaleClose = meanAxisLength(worldToGridClose);

    translationDelta = gridToWorldClose.offset - gridToWorldOpen.offset;
    const Vector turn = turnBetween(gridToWorldOpen, gridToWorldClose);
    rotationRate = {};
    // Applied to a grid vector, these axes give the turn crossed with its world vector.
    for (int k = 0; k < 3; ++k) rotationRate.axis[k] = cross(turn, gridToWorldOpen.axis[k]);
}

void VolumeShader::setGizmoTransform(const Transform& gizmoOpen, const Transform& gizmoClose) {
    gizmoInverse[0] = gizmoOpen.inverse();
    gizmoInverse[1] = gizmoClose.inverse();
    gizmoCofactors[0] = outwardCofactors(gizmoOpen);
    gizmoCofactors[1] = outwardCofactors(gizmoClose);
}

void VolumeShader::getMotionTransforms(Transform& open, Transform& close) const {
    open = gridToWorldOpen;
    close = gridToWorldClose;
}

Transform VolumeShader::getTransformAtTime(float time) const {
    if (flags.has(ShaderFlag::identityTransforms)) return Transform::identity();
    return params.motionBlurOn ? mix(worldToGridOpen, worldToGridClose, time) : worldToGridOpen;
}

Transform VolumeShader::getInverseTransformAtTime(float time) const {
    if (flags.has(ShaderFlag::identityTransforms)) return Transform::identity();
    // Blends the stored inverses, so nothing is inverted per call.
    return params.motionBlurOn ? mix(gridToWorldOpen, gridToWorldClose, time) : gridToWorldOpen;
}

Transform VolumeShader::getGizmoInverseAtTime(float time) const {
    return params.motionBlurOn ? mix(gizmoInverse[0], gizmoInverse[1], time) : gizmoInverse[0];
}

float VolumeShader::getScaleAtTime(float time) const {
    if (flags.has(ShaderFlag::identityTransforms)) return 1.0f;
    return params.motionBlurOn ? mix(scaleOpen, scaleClose, time) : scaleOpen;
}
