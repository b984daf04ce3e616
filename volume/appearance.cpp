/*
 * Works out the color and opacity of smoke and fire at one volume sample, with opacities taken
 * over a step in cells. Depending on the flags, a quantity comes from a texture map, a ramp table
 * or the sample's own channels, and may be multiplied by a map on top. fireEmission and
 * getFireOpacity both rely on ownFireOpacity, and call it only once hasFireOpacitySource has
 * confirmed a source.
 */
#include "volume/fast_math.h"
#include "volume/volume_shader.h"

namespace {

/// Fire that is no more opaque than this has no opacity of its own.
constexpr float faintestFire = 0.001f;

Color mapColor(const VolumeShader& shader, TextureMap map, const VolumeSample& sample) {
    return shader.SampleTexture(map, sample.uvw, sample.gridPoint).color;
}

/// The opacity over `step` cells of a map that gives the opacity of one.
Color opacityOver(const Color& perCell, float step) {
    // What passes through is raised to the power of the step, so splitting a step changes nothing:
    // 0.5 per cell gives 0.75 over two cells and about 0.29 over half a cell. The clamp keeps the
    // base from going negative, where a fractional power is NaN.
    const auto over = [step](float opacity) {
        return 1.0f - std::pow(1.0f - clampOrLow(opacity, 0.0f, 1.0f), step);
    };
    return {over(perCell.r), over(perCell.g), over(perCell.b)};
}

// The multiplier lengthens the step instead of scaling the opacity, so the result cannot exceed 1:
// 0.5 over one cell with an `etMult` of 2 gives 0.75.
Color mappedFireOpacity(const VolumeShader& shader, const VolumeSample& sample, float step) {
    return opacityOver(mapColor(shader, TextureMap::fireOpacity, sample), step * shader.params.etMult);
}

/// Black where the extinction ramp is all but clear.
Color rampedFireOpacity(const VolumeShader& shader, const VolumeSample& sample, float step) {
    // The table holds negative exponents per cell: -0.693 gives an opacity of about 0.5 over one
    // cell.
    const float extinction = shader.emissionExtinctionTable[rampIndex(sample.values[ChannelSlot::emission])];
    if (extinction >= -faintestFire) return {};
    const Color opacity(1.0f - fastExp(extinction * step));
    // The opacity is still grey here, so its red part stands for all three, and at 0 the map need
    // not be read.
    if (!shader.flags.has(ShaderFlag::fireOpacityTimesMap) || opacity.r <= 0.0f) return opacity;
    return opacity * mapColor(shader, TextureMap::fireOpacity, sample);
}

Color ownFireOpacity(const VolumeShader& shader, const VolumeSample& sample, float step) {
    return shader.flags.has(ShaderFlag::fireOpacityFromMap) ? mappedFireOpacity(shader, sample, step)
                                                            : rampedFireOpacity(shader, sample, step);
}

Color fireColor(const VolumeShader& shader, const VolumeSample& sample) {
    if (shader.flags.has(ShaderFlag::emissionFromMap))
        return mapColor(shader, TextureMap::emission, sample) * shader.params.eMult;
    const Color color = shader.emissionColorTable
                            ? shader.emissionColorTable[rampIndex(sample.values[ChannelSlot::emission])]
                            : sample.color();
    return shader.flags.has(ShaderFlag::emissionTimesMap)
               ? color * mapColor(shader, TextureMap::emission, sample)
               : color;
}

Color smokeColor(const VolumeShader& shader, const VolumeSample& sample) {
    if (shader.diffuseColorTable)
        return shader.diffuseColorTable[rampIndex(sample.values[ChannelSlot::diffuse])];
    const VolumeShaderParams& params = shader.params;
    const bool fromChannels = params.diffuseFromColorChannels && params.channelMask.has(SampleFlag::colors);
    return fromChannels ? sample.color() : params.simpleColor;
}

} // namespace

// Out of line, so that plain smoke needs no stack frame.
Color VolumeShader::mappedOpacity(const VolumeSample& sample, float step) const {
    if (flags.has(ShaderFlag::opacityFromMap))
        return opacityOver(mapColor(*this, TextureMap::opacity, sample), step);
    const float opacity = smokeOpacity(sample, step);
    return opacity > 0.0f ? mapColor(*this, TextureMap::opacity, sample) * opacity : Color(opacity);
}

Color VolumeShader::fireEmission(const VolumeSample& sample, float step) const {
    // In the other modes fire emits its color as it is, whatever the step.
    if (params.fireOpacityMode != FireOpacityMode::own) return positivePart(fireColor(*this, sample));
    if (!hasFireOpacitySource()) return positivePart(sample.color());

    const Color opacity = ownFireOpacity(*this, sample, step);
    // Emission is weighted by the opacity over the step, and zero opacity saves the color lookup.
    // Fire too faint for getFireOpacity still emits here.
    return opacity == Color{} ? Color{} : positivePart(fireColor(*this, sample) * opacity);
}

Color VolumeShader::getDiffuseColor(const VolumeSample& sample) const {
    if (flags.has(ShaderFlag::diffuseFromMap)) return mapColor(*this, TextureMap::diffuse, sample);
    const Color color = smokeColor(*this, sample);
    return flags.has(ShaderFlag::diffuseTimesMap) ? color * mapColor(*this, TextureMap::diffuse, sample)
                                                  : color;
}

bool VolumeShader::getFireOpacity(const VolumeSample& sample, float step, Color& out) const {
    if (params.fireOpacityMode != FireOpacityMode::own || !hasFireOpacitySource()) return false;
    const Color opacity = ownFireOpacity(*this, sample, step);
    // Written so that a NaN maximum fails too. `out` is left alone whenever the answer is false.
    if (!(opacity.maxComponent() > faintestFire)) return false;
    out = opacity;
    return true;
}
