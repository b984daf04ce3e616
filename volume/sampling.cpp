#include "foundation/zorutils/kd_tree/kd_tree.h"
#include "volume/cell_lookup.h"
#include "volume/volume_shader.h"

namespace {

constexpr SampleMask remappedSlots = {SampleFlag::emission, SampleFlag::diffuse, SampleFlag::opacity,
                                      SampleFlag::surface};

uint32_t wrapMaskOf(SampleMask mask) {
    return mask.bits() / static_cast<uint32_t>(SampleFlag::wrapX) % wrapMaskCount;
}

void readSlots(const VolumeShader& shader, SampleMask mask, SamplerKind kind, VolumeSample& out) {
    const uint32_t plain = (mask & remappedSlots).bits();
    const uint32_t weighted = (mask & SampleFlag::colors).bits();
    getGridSampler(kind, wrapMaskOf(mask))(shader.channels.data(), out.gridPoint, out.values.data(),
                                           sampledSlotCount, plain, weighted,
                                           static_cast<int>(ChannelSlot::opacity));
    if (mask.has(SampleFlag::noRemap)) return;
#pragma GCC unroll 4
    for (int slot = 0; slot < remappedSlotCount; ++slot) {
        if (plain >> slot & 1) out.values[slot] = shader.channelRemap[slot].apply(out.values[slot]);
    }
}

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
    ZORUtils::ZorKDTree::Ray ray(toCutter.transformPoint(gridPoint), toCutter.transformVector(shift), 0.0f,
                                 1.0f);
    return shader.cutterTree->traceRay(ray, nullptr, time) == ZORUtils::ZorKDTree::noObject ? 1.0f : ray.tmax;
}

} // namespace

void VolumeShader::sampleChannels(const Vector& gridPoint, VolumeSample& out, SampleMask mask,
                                  PointDisplacement* dispOut, float time, SamplerKind samplerKind) const {
    if (!flags.has(ShaderFlag::gridSetUp)) {
        out = {};
        return;
    }
    const SamplerKind kind = samplerKind == ownSampler ? params.sampler : samplerKind;
    out.values = {};
    out.gridPoint = gridPoint;
    if (mask.any() && flags.has(ShaderFlag::displacement) && !mask.has(SampleFlag::noDisplacement)) {
        const PointDisplacement displacement = getPointDisplacement(out.gridPoint, time);
        if (dispOut) *dispOut = displacement;
        out.gridPoint += displacement.offset;
    }
    if (mask.any() && params.motionBlurOn) shiftForMotionBlur(out.gridPoint, time);
    out.uvw = getUVW(out.gridPoint, kind);
    if (!mask.has(SampleFlag::anySlot)) return;

    readSlots(*this, mask, kind, out);
    if (flags.has(ShaderFlag::surfaceFromMap) && mask.has(SampleFlag::surface)) {
        const float level = SampleTexture(TextureMap::surface, out.uvw, out.gridPoint).color.mean();
        out.values[ChannelSlot::surface] = channelRemap[ChannelSlot::surface].apply(level);
    }
}

float VolumeShader::sampleSlot(ChannelSlot slot, const Vector& gridPoint, float time, SampleMask options,
                               SamplerKind samplerKind) const {
    VolumeSample sample;
    sampleChannels(gridPoint, sample, maskOf(slot) | options, nullptr, time, samplerKind);
    return sample.values[slot];
}

Vector VolumeShader::getUVW(const Vector& gridPoint, SamplerKind samplerKind) const {
    const GridChannelProxy<float>& first = channels[ChannelSlot::textureU];
    if (!first.present) return divEach(gridPoint, maxEach(resolution, Vec3i(1)).toVector());

    constexpr uint32_t allThree = 0b111;
    float uvw[3] = {};
    getGridSampler(samplerKind == ownSampler ? params.sampler : samplerKind)(&first, gridPoint, uvw, 3,
                                                                             allThree, 0, 0);
    return {uvw[0], uvw[1], uvw[2]};
}

Color VolumeShader::sampleMapAt(TextureMap map, const Vector& gridPoint) const {
    return SampleTexture(map, getUVW(gridPoint), gridPoint).color;
}

void VolumeShader::shiftForMotionBlur(Vector& gridPoint, float time) const {
    // The preparation passes sample at time 0 to see the frame as it is.
    constexpr float shutterOpening = 0.000001f;
    if (time < shutterOpening) return;

    const float frames = (time - 0.5f) * params.shutterLength + params.shutterCentre;
    Vector shift = shiftPerFrame(*this, gridPoint) * frames;
    if (cutterTree && shift != Vector{}) shift *= shareBeforeCutter(*this, gridPoint, shift, time);
    gridPoint += shift;
}

Color VolumeShader::sampleSelfIllumination(const Vector& gridPoint) const {
    const Vector mapPoint = gridPoint / selfIllumScale;
    Color light{};
    if (truncatesInto(selfIllumRes, mapPoint)) sampleColorBSpline(&selfIllumMap, mapPoint, &light, 1, 1, 0);
    return light;
}
