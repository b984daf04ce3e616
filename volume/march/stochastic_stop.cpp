/*
 * Marches a segment until a random number decides that the ray stops, and treats the stopping
 * point as fully opaque. `integrateSegment` multiplies up the transmittance of successive steps
 * and compares it with the illuminator's `rayRandom`; at a stop, `shadeStop` supplies emission and
 * scattered light if colour is wanted. Because the point counts as opaque, its light is not
 * weighted by opacity.
 */
#include "volume/march/step_rules.h"

#include <utility>

namespace {

/// The opacity of a step, faded at the grid's border unless it is too faint to matter.
Color opacityOfStep(const VolumeShader& shader, const VolumeSample& sample, const Vector& point,
                    float stepLength, float time) {
    const Color opacity = shader.getOpacity(sample, stepLength);
    // A faint step skips the border lookup. Otherwise fading thins the layer rather than scaling
    // its opacity: 0.75 at a fade of 0.5 becomes 0.5, since two such layers let a quarter through.
    if (isFaint(shader, opacity, stepLength)) return opacity;
    const float fade = shader.getBorderFade(point, time);
    return fade < 1.0f ? fadeOpacity(opacity, fade) : opacity;
}

Color scatteredAtStop(const VolumeShader& shader, Illuminator& illuminator, const Vector& point,
                      const Color& diffuse) {
    if (mayUseLightCache(shader, illuminator) && shader.lightCache) {
        const Color light = shader.lightCache->getLight(shader, point, illuminator);
        illuminator.offer(OutputChannel::rawLighting, light);
        return light * diffuse;
    }
    const Color scattered = illuminator.illuminate(point, diffuse, nullptr, nullptr);
    // The illuminator's result includes the colour, so it is divided out again; channels with no
    // diffuse colour give 0.
    illuminator.offer(OutputChannel::rawLighting, divideOrZero(scattered, diffuse));
    return scattered;
}

/// The light of the opaque point at which a ray stops.
Color shadeStop(VolumeShader& shader, Illuminator& illuminator, const VolumeSample& sample,
                const Vector& point, float stepLength) {
    const Color emission = shader.getEmissionColor(sample, stepLength);
    illuminator.setVolumeShader(&shader);
    illuminator.offer(OutputChannel::emission, emission);
    illuminator.offer(OutputChannel::objectColor, shader.idColor);
    if (!shader.flags.has(ShaderFlag::diffuse)) return emission;

    const Color diffuse = scatteringColor(shader, sample);
    illuminator.offer(OutputChannel::diffuse, diffuse);
    if (!receivesLight(shader, illuminator)) return emission;

    const Color scattered = scatteredAtStop(shader, illuminator, point, diffuse);
    illuminator.offer(OutputChannel::lighting, scattered);
    return emission + scattered;
}

} // namespace

bool VolumeShader::integrateSegment(RaySegment& segment, Illuminator& illuminator, float time, bool first) {
    segment.clearStep();
    // Converts cells to the ray's parameter: half a cell on a direction of length 2 is a step of
    // 0.25.
    const float dt = segment.ray.usableStep(stepInCells(*this, segment) * segment.invLength);
    if (dt == 0.0f) {
        segment.finish();
        return false;
    }
    float share = first && flags.has(ShaderFlag::jitter) ? illuminator.rayRandom : 1.0f;
    if (first) segment.threshold = 0.0f;
    segment.t() += dt * share;
    if (!(segment.t() <= segment.tEnd())) return false;
    // Skips the stretch already found empty. Within a march `t` is past it anyway, so this matters
    // when the caller has moved the start back.
    if (!first) segment.t() = std::max(segment.t(), segment.threshold);

    SampleMask mask = segment.isShading() ? params.channelMask : SampleMask{};
    if (!flags.has(ShaderFlag::opacityFromMap)) mask.set(SampleFlag::opacity);
    const float wholeStep =
        dt * segment.length * segment.worldPerUnit * (segment.isShading() ? 1.0f : params.shadowOpacityScale);

    Color transmittance(1.0f);
    do {
        const Vector point = segment.ray.pointAt(segment.t());
        VolumeSample sample;
        sampleChannels(point, sample, mask, nullptr, time, ownSampler);
        // Only the first sample can stand for a shortened, jittered step; the exchange makes the
        // later ones whole.
        const float stepLength = wholeStep * std::exchange(share, 1.0f);
        transmittance *= transparencyOf(opacityOfStep(*this, sample, point, stepLength, time));

        const float least = transmittance.minComponent();
        if (least >= 1.0f - params.skipTransp) segment.threshold = std::max(segment.threshold, segment.t());
        // The most opaque channel decides. With `rayRandom` 0.4 and steps of opacity 0.3, the
        // transmittance goes 0.7, 0.49, 0.343, so the third step stops the ray, and `t` stays
        // there for the caller.
        if (least <= illuminator.rayRandom) {
            segment.stepOpacity = Color(1.0f);
            if (segment.isShading())
                segment.stepColour = shadeStop(*this, illuminator, sample, point, stepLength);
            return true;
        }
        segment.t() += dt;
    } while (segment.t() < segment.tEnd());
    return false;
}
