#pragma once

// What the march and the stochastic integrator both do to a step.
#include "volume/volume_shader.h"

/// The opacity of `fade` times as thick a layer. A channel that is opaque stays so.
Color fadeOpacity(Color opacity, float fade);

/// The step of the segment's kind of ray, in cells.
inline float stepInCells(const VolumeShader& shader, const RaySegment& segment) {
    return segment.isShading() ? shader.params.rendStep : shader.params.rendShadStep;
}

/// Whether a step of this opacity and length is too faint to show.
inline bool isFaint(const VolumeShader& shader, const Color& opacity, float stepLength) {
    return opacity.maxComponent() <= stepLength * shader.params.skipTransp;
}

/// Fire that has lights of its own is hidden from the rays that would count its light again.
inline bool hidesFire(const VolumeShader& shader, const Illuminator& illuminator) {
    return illuminator.rayState.has(RayState::reducedShading) &&
           shader.flags.has(ShaderFlag::additionalLights);
}

/// The colour with which a sample scatters light.
inline Color scatteringColor(const VolumeShader& shader, const VolumeSample& sample) {
    const Color color = shader.getDiffuseColor(sample);
    return shader.params.noScatter == Scattering::rayTraced ? color : color * shader.params.difMul;
}

inline bool receivesLight(const VolumeShader& shader, const Illuminator& illuminator) {
    return !illuminator.rayState.has(RayState::caustics) || shader.nodeFlags.has(NodeFlag::receivesCaustics);
}

inline bool mayUseLightCache(const VolumeShader& shader, const Illuminator& illuminator) {
    return shader.flags.has(ShaderFlag::lightCache) && !illuminator.rayState.has(RayState::bypassLightCache);
}
