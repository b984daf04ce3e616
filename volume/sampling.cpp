/*
 * Carries out the parts of `sampleChannels` that only displaced, blurred or texture-mapped volumes
 * need, along with a few single-value reads. `movedPoint` displaces first, so the motion shift is
 * looked up at the displaced point. That shift is scaled by the sample's time and ends where it
 * meets the cutter. The methods are const and write only to their arguments and results.
 */
#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "volume/cell_lookup.h"
#include "volume/volume_shader.h"

namespace {

/// The shift in cells that one frame of motion gives a sample: against the flow.
Vector shiftPerFrame(const VolumeShader& shader, const Vector& gridPoint) {
    if (!shader.motionBlurVelocity.present)
        return -shader.getVelocity(gridPoint) * shader.params.frameSeconds;
    Color shift{};
    sampleColorTrilinear(&shader.motionBlurVelocity, gridPoint, &shift, 1, 1, 0);
    return toVector(shift);
}

/// How much of `shift` can be travelled before it meets the cutter.
float shareBeforeCutter(const VolumeShader& shader, const Vector& gridPoint, const Vector& shift,
                        float time) {
    const Transform toCutter =
        shader.getInverseTransformAtTime(time).then(shader.getGizmoInverseAtTime(time));
    // The direction is the whole shift, not a unit vector, so a hit at 0.4 means that 40% of the
    // shift can be travelled.
    ZORUtils::ZorKDTree::Ray ray(toCutter.transformPoint(gridPoint), toCutter.transformVector(shift), 0.0f,
                                 1.0f);
    return shader.cutterTree->traceRay(ray, nullptr, time) == ZORUtils::ZorKDTree::noObject ? 1.0f : ray.tmax;
}

} // namespace

/// Where a sample is read, once it has been displaced and shifted for motion blur.
Vector VolumeShader::movedPoint(Vector point, SampleMask mask, PointDisplacement* dispOut, float time) const {
    if (flags.has(ShaderFlag::displacement) && !mask.has(SampleFlag::noDisplacement)) {
        const PointDisplacement displacement = getPointDisplacement(point, time);
        if (dispOut) *dispOut = displacement;
        point += displacement.offset;
    }
    if (params.motionBlurOn) shiftForMotionBlur(point, time);
    return point;
}

void VolumeShader::readSurfaceMap(VolumeSample& out) const {
    // Needs `out.uvw` to be set. The mean replaces a value that the sampler's loop has already
    // remapped, so it is remapped here.
    const float level = SampleTexture(TextureMap::surface, out.uvw, out.gridPoint).color.mean();
    out.values[ChannelSlot::surface] = channelRemap[ChannelSlot::surface].apply(level);
}

float VolumeShader::sampleSlot(ChannelSlot slot, const Vector& gridPoint, float time, SampleMask options,
                               SamplerKind samplerKind) const {
    VolumeSample sample;
    sampleChannels(gridPoint, sample, maskOf(slot) | options, nullptr, time, samplerKind);
    return sample.values[slot];
}

Vector VolumeShader::sampleUVW(const Vector& gridPoint, SamplerKind samplerKind) const {
    constexpr uint32_t allThree = 0b111;
    float uvw[3] = {};
    // Starting at `textureU` makes bits 0 to 2 select the slots 12 to 14.
    getGridSampler(samplerKind == ownSampler ? params.sampler : samplerKind)(
        &channels[ChannelSlot::textureU], gridPoint, uvw, 3, allThree, 0, 0);
    return {uvw[0], uvw[1], uvw[2]};
}

Color VolumeShader::sampleMapAt(TextureMap map, const Vector& gridPoint) const {
    return SampleTexture(map, getUVW(gridPoint), gridPoint).color;
}

void VolumeShader::shiftForMotionBlur(Vector& gridPoint, float time) const {
    // The preparation passes sample at time 0 to see the frame as it is.
    constexpr float shutterOpening = 0.000001f;
    if (time < shutterOpening) return;

    // With a shutter length of 0.5 and a centre of 0, time 1 gives 0.25 frames and time 0.25 gives
    // -0.125.
    const float frames = (time - 0.5f) * params.shutterLength + params.shutterCentre;
    Vector shift = shiftPerFrame(*this, gridPoint) * frames;
    // The cutter test follows the scaling by `frames`, since a negative count reverses the
    // direction.
    if (cutterTree && shift != Vector{}) shift *= shareBeforeCutter(*this, gridPoint, shift, time);
    gridPoint += shift;
}

Color VolumeShader::sampleSelfIllumination(const Vector& gridPoint) const {
    // At a scale of 4, grid position 10 reads the map at 2.5.
    const Vector mapPoint = gridPoint / selfIllumScale;
    Color light{};
    if (truncatesInto(selfIllumRes, mapPoint)) sampleColorBSpline(&selfIllumMap, mapPoint, &light, 1, 1, 0);
    return light;
}
