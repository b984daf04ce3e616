/*
 * Supplies shading calls with surface colour, caustics and map space, and writes a shaded sample
 * to the output channels. Colour lookups pass through `worldToMaps`, so that a map follows the
 * linked liquid where there is one. `fillChannels` settles the indirect light first, since the
 * direct and raw channels are found by subtracting it.
 */
#include "render/particles/shading/particle_call.h"

#include "volume/march/step_rules.h"

namespace {

Color motionInPixels(const RaySegment& segment, Illuminator& illuminator) {
    constexpr float leastSpeed = 1e-7f;

    const Vector& velocity = segment.particles.velocity;
    // The negated comparison gives a NaN speed no motion, like one that is too small.
    if (!segment.flags.has(SegmentFlag::hasVelocity) || !(length(velocity) >= leastSpeed)) return {};
    const PixelOffset pixels = VolumeShader::projectToPixels(segment, illuminator, velocity);
    return {pixels.x, pixels.y, 0.0f};
}

} // namespace

bool ParticleCall::isStochastic() const {
    // Rays other than GI rays also need `stochasticPrimary`; for GI rays `stochasticBounces` is
    // enough.
    return segment.isShading() && !segment.flags.has(SegmentFlag::marchOnly) &&
           shader.flags.has(ShaderFlag::stochasticBounces) &&
           (isGiRay() || shader.flags.has(ShaderFlag::stochasticPrimary));
}

Transform ParticleCall::worldToMaps() const {
    return core.liquidShader && core.liquidFrame ? core.liquidShader->getTransformAtTime(0.0f)
                                                 : Transform::identity();
}

Color ParticleCall::reportColorAt(const Vector& point) const {
    Color color = shader.params.simpleColor;
    if (core.flags.has(ParticleFlag::colorMap)) {
        const Vector mapped = worldToMaps().transformPoint(point);
        color = shader.SampleTexture(ParticleMap::color, mapped, mapped).color;
    }
    // The colour is reported whether it came from the map or from the constant.
    if (outDiffuse) *outDiffuse = color;
    return color;
}

Color ParticleCall::causticsAt(const Vector& point) const {
    if (!shader.nodeFlags.has(NodeFlag::receivesCaustics)) return {};
    return illuminator.illuminate(point, Color(1.0f), nullptr, nullptr);
}

void ParticleCall::fillChannels(float weight, const Color& diffuse, const Color& lighting,
                                float scalar) const {
    OutputChannelValues& values = illuminator.channelValue;
    Color& gi = values[OutputChannel::globalIllumination];
    Color& rawGi = values[OutputChannel::rawGlobalIllumination];
    // The particles' light caches do not keep the indirect light apart.
    if (mayUseLightCache(shader, illuminator))
        gi = rawGi = Color{};
    else
        rawGi *= weight;

    const Color light = lighting * weight;
    values[OutputChannel::diffuse] = diffuse * weight;
    illuminator.offer(OutputChannel::lighting, light - gi);
    illuminator.offer(OutputChannel::totalLighting, light);
    if (illuminator.wants(OutputChannel::rawLighting) || illuminator.wants(OutputChannel::rawTotalLighting)) {
        // `light` carries the weight and `diffuse` does not, so the quotient is weighted, as
        // `rawGi` is by now. Lighting of 0.4 at weight 0.5 over a diffuse of 0.5 gives 0.2 / 0.5 =
        // 0.4.
        values[OutputChannel::rawTotalLighting] = divideOrZero(light, diffuse);
        values[OutputChannel::rawLighting] = values[OutputChannel::rawTotalLighting] - rawGi;
    }

    const bool atmospheric = shader.flags.has(ShaderFlag::atmospheric);
    // Only atmospheric shading scales the scalar by the weight; otherwise it is written in full.
    values[OutputChannel::particleScalar] = Color(atmospheric ? scalar * weight : scalar);
    if (atmospheric) values[OutputChannel::velocity] = motionInPixels(segment, illuminator) * weight;
}
