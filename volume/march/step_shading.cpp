/*
 * Gives a step found by the march its colour and fills the output channels that were requested.
 * `shadeSegment` samples the volume again at a recorded point and hands the result to
 * `integrateSample`, which sets the emitted light first, then the channels that need no lighting,
 * and last adds scattered light through `scatterSample`. That light comes from the light cache or
 * from the illuminator. The segment's opacity, sample point and step length must be in place
 * beforehand, and results build up in `stepColour` and in the illuminator's channel values.
 */
#include "volume/march/step_rules.h"

namespace {

// Emission is normally weighted by the step's opacity. Fire that has supplied the opacity itself
// is weighted only by the border fade; after a stochastic stop it is also divided by the opacity
// from before the stop, since the stop made the step opaque. An earlier opacity of 0.25 gives
// `invOpacity` 4, so with a fade of 0.5 the emission is doubled.
Color emittedLight(const VolumeShader& shader, const RaySegment& segment, bool stochastic, float fade,
                   const VolumeSample& sample) {
    const Color emission = shader.getEmissionColor(sample, segment.stepLength);
    if (!segment.fireOpacityUsed) return segment.stepOpacity * emission;
    return emission * (stochastic ? segment.invOpacity * fade : fade);
}

Color motionInPixels(const VolumeShader& shader, const RaySegment& segment, Illuminator& illuminator) {
    const Vector velocity = shader.getVelocity(segment.samplePoint);
    if (velocity == Vector{}) return {};
    const Vector motion = shader.rotationRate.transformVector(segment.samplePoint) + shader.translationDelta +
                          shader.gridToWorldOpen.transformVector(velocity * illuminator.velocityScale);
    const PixelOffset pixels = VolumeShader::projectToPixels(segment, illuminator, motion);
    // Weighted by opacity, so that a thin step contributes little motion to the pixel.
    return Color(pixels.x, pixels.y, 0.0f) * segment.stepOpacity.mean();
}

/// The world direction in which the opacity falls.
Vector opacityNormal(const VolumeShader& shader, const RaySegment& segment, float time, bool stochastic) {
    // Nearest sampling gives one value throughout a cell, so a small offset would usually show no
    // change; a whole cell is needed. Smoother samplers get a short offset for a local slope.
    const float reach = shader.params.sampler <= SamplerKind::nearest ? 1.0f : 0.01f;
    const float beforeStop = segment.invOpacity > 0.0f ? 1.0f / segment.invOpacity : 0.0f;
    // After a stochastic stop `stepOpacity` is 1 and says nothing about the density here, so the
    // earlier opacity is recovered from `invOpacity`. The 0 that means no stop was recorded must
    // not be divided by.
    const Color here = stochastic ? Color(beforeStop) : segment.stepOpacity;

    Vector fall;
    for (int axis = 0; axis < 3; ++axis) {
        Vector nearby = segment.samplePoint;
        nearby[axis] += reach;
        VolumeSample sample;
        shader.sampleChannels(nearby, sample, SampleFlag::opacity, nullptr, time, ownSampler);
        // Positive where opacity drops along the axis: 0.6 here and 0.4 nearby give 0.2. Both must
        // be for the same step length to be comparable.
        fall[axis] = (here - shader.getOpacity(sample, segment.stepLength)).mean();
    }
    const Vector* const toGrid = shader.worldToGridOpen.axis;
    // A normal goes to world space by the transpose of the world-to-grid matrix, hence the dot
    // products with its axes. Transforming it like a direction would tilt it when the grid is
    // scaled unevenly.
    const Vector normal = normalize(Vector(dot(toGrid[0], fall), dot(toGrid[1], fall), dot(toGrid[2], fall)));
    return shader.flags.has(ShaderFlag::atmospheric) ? normal * segment.stepOpacity.mean() : normal;
}

void fillUnlitChannels(const VolumeShader& shader, const RaySegment& segment, Illuminator& illuminator,
                       float time, bool stochastic) {
    // `stepColour` holds no scattered light yet at this point; called any later, this would put
    // lighting into the emission channel.
    illuminator.offer(OutputChannel::emission, segment.stepColour);
    illuminator.offer(OutputChannel::objectColor, segment.stepOpacity * shader.idColor);
    if (illuminator.wants(OutputChannel::velocity))
        illuminator.channelValue[OutputChannel::velocity] = motionInPixels(shader, segment, illuminator);
    if (illuminator.wants(OutputChannel::normal))
        illuminator.channelValue[OutputChannel::normal] =
            toColor(opacityNormal(shader, segment, time, stochastic));
}

/// When this is false the renderer binding lights the step, once it shades the hit.
bool isLitDuringMarch(const VolumeShader& shader, const Illuminator& illuminator) {
    return shader.flags.hasAny({ShaderFlag::lightCache, ShaderFlag::atmospheric}) ||
           illuminator.rayState.hasAny({RayState::globalIllumination, RayState::reducedShading});
}

Color scatterCachedLight(const VolumeShader& shader, const Vector& p, Illuminator& illuminator,
                         const Color& opacity, const Color& albedo) {
    using enum OutputChannel;
    // `albedo` already includes the step's opacity, while the raw channels leave out the colour
    // and keep the opacity. With opacity 0.5, colour 0.8 and light 2, the albedo is 0.4, the
    // scattered light 0.8 and the raw lighting 1.
    illuminator.albedo = albedo;
    const Color light = shader.lightCache->getLight(shader, p, illuminator);
    const Color scattered = albedo * light;
    if (illuminator.channelRequests == 0) return scattered;

    for (const OutputChannel channel : {lighting, totalLighting}) illuminator.offer(channel, scattered);
    for (const OutputChannel channel : {rawLighting, rawTotalLighting})
        illuminator.offer(channel, opacity * light);
    // The cache has left these four as they are for a white sample.
    for (const OutputChannel channel : {shadow, globalIllumination})
        illuminator.offer(channel, illuminator.channelValue[channel] * albedo);
    for (const OutputChannel channel : {rawShadow, rawGlobalIllumination})
        illuminator.offer(channel, illuminator.channelValue[channel] * opacity);
    return scattered;
}

Color scatterDirectLight(const VolumeShader& shader, const Vector& p, Illuminator& illuminator,
                         const Color& opacity, const Color& albedo) {
    using enum OutputChannel;
    Color scattered = illuminator.illuminate(p, albedo, nullptr, nullptr);
    if (shader.usesSelfIllumination()) scattered += albedo * shader.sampleSelfIllumination(p);

    // The illuminator leaves the raw shadow and GI for a white sample of full opacity; raw GI is weighted
    // even unrequested, since raw lighting is taken net of it.
    OutputChannelValues& values = illuminator.channelValue;
    values[rawGlobalIllumination] *= opacity;
    if (illuminator.wants(rawShadow)) values[rawShadow] *= opacity;
    illuminator.offer(lighting, scattered - values[globalIllumination]);
    illuminator.offer(totalLighting, scattered);
    if (illuminator.wants(rawLighting) || illuminator.wants(rawTotalLighting)) {
        // Dividing by the albedo takes the colour back out, and the opacity is then put back in.
        // Scattered light 0.8 with albedo 0.4 and opacity 0.5 gives 1. A channel with no albedo
        // gives 0. The raw GI subtracted next must already carry its opacity weight.
        values[rawTotalLighting] = divideOrZero(opacity * scattered, albedo);
        values[rawLighting] = values[rawTotalLighting] - values[rawGlobalIllumination];
    }
    return scattered;
}

} // namespace

void VolumeShader::integrateSample(RaySegment& segment, Illuminator& illuminator, float time, bool stochastic,
                                   float fade, const VolumeSample& sample) {
    // The march itself has given additive fire its light.
    if (!showsFireAs(FireOpacityMode::additive))
        segment.stepColour =
            hidesFire(*this, illuminator) ? Color{} : emittedLight(*this, segment, stochastic, fade, sample);

    illuminator.setVolumeShader(this);
    if (illuminator.channelRequests != 0) fillUnlitChannels(*this, segment, illuminator, time, stochastic);
    // Steps whose opacity comes from the fire only emit; scattering would treat that opacity as
    // smoke.
    if (!flags.has(ShaderFlag::diffuse) || segment.fireOpacityUsed) return;

    const bool lit = receivesLight(*this, illuminator) && isLitDuringMarch(*this, illuminator);
    // An unlit step still goes on when the diffuse channel is requested, because that channel
    // needs only the sample's colour.
    if (!lit && !illuminator.wants(OutputChannel::diffuse)) return;
    const Color diffuse = scatteringColor(*this, sample) * segment.stepOpacity;
    illuminator.offer(OutputChannel::diffuse, diffuse);
    if (lit)
        scatterSample(mayUseLightCache(*this, illuminator), segment.samplePoint, illuminator, segment,
                      diffuse, segment.stepColour);
}

void VolumeShader::scatterSample(bool useCache, const Vector& gridPoint, Illuminator& illuminator,
                                 const RaySegment& segment, const Color& diffuse, Color& inOutColour) {
    // The flag may allow the cache while no cache exists, so the pointer is tested too, and direct
    // lighting takes over. `diffuse` comes with the opacity multiplied in; the opacity is passed
    // separately for the raw channels.
    inOutColour += useCache && lightCache
                       ? scatterCachedLight(*this, gridPoint, illuminator, segment.stepOpacity, diffuse)
                       : scatterDirectLight(*this, gridPoint, illuminator, segment.stepOpacity, diffuse);
}

void VolumeShader::shadeSegment(RaySegment& segment, Illuminator& illuminator, float time, bool stochastic) {
    const bool coarse = illuminator.rayState.hasAny({RayState::reducedShading, RayState::coarse});
    VolumeSample sample;
    sampleChannels(segment.samplePoint, sample, params.channelMask, nullptr, segment.time,
                   coarse ? SamplerKind::nearest : ownSampler);
    integrateSample(segment, illuminator, segment.time, stochastic, getBorderFade(segment.samplePoint, time),
                    sample);
}

PixelOffset VolumeShader::projectToPixels(const RaySegment& segment, Illuminator& illuminator,
                                          const Vector& vector) {
    Vector dOdx{}, dOdy{}, dDdx{}, dDdy{};
    illuminator.getCameraFrames(dOdx, dOdy, dDdx, dDdy);
    // The world-space change from one pixel to the next at the segment's current distance: the
    // shift of the ray's origin plus the spread of its direction, which grows with `t`.
    const Vector right = dOdx + dDdx * segment.t();
    const Vector up = dOdy + dDdy * segment.t();
    const Vector normal = cross(right, up);
    const float areaSqr = lengthSqr(normal);
    // Also catches NaN. Without a pixel area, as when the frames are zero, there is nothing to
    // divide by and the offset is zero.
    if (!(areaSqr > 0.0f)) return {};
    return {dot(cross(vector, up), normal) / areaSqr, dot(cross(right, normal), vector) / areaSqr};
}

bool VolumeShader::perturbNormal(const Vector& gridPoint, Vector& normal, float scale, float time) const {
    const Vector gradient = getChannelGradient(gridPoint, nullptr, ChannelSlot::surface, time);
    // Only the part of the gradient across the normal can tilt it; this projection relies on
    // `normal` having unit length.
    const Vector across = gradient - normal * dot(normal, gradient);
    const Vector before = normal;
    normal = normalize(normal + across * (scale * params.hhFactor));
    constexpr float leastChangeSqr = 1e-6f;
    // True when the normal's tip moved by more than 0.001. The normal is updated even when this
    // returns false.
    return lengthSqr(normal - before) > leastChangeSqr;
}
