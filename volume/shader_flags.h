#pragma once

#include "foundation/zorutils/vocabulary.h"

/// How a volume is shaded. The names in quotes are the simulator's settings.
enum class ShaderFlag : uint32_t {
    emission = 0x1,
    diffuse = 0x2,
    heatHaze = 0x4,
    isosurface = 0x8,
    /// The volume is shaded as part of the atmosphere, not hit as a primitive.
    atmospheric = 0x10,
    /// Samples are displaced as they are taken.
    displacement = 0x20,
    emissionFromMap = 0x40,
    fireOpacityFromMap = 0x80,
    diffuseFromMap = 0x100,
    opacityFromMap = 0x200,
    surfaceFromMap = 0x400,
    lightCache = 0x800,
    jitter = 0x1000,
    /// Set by `setGridSize`. Without it every sample is zero and the passes do nothing.
    gridSetUp = 0x2000,
    emissionTimesMap = 0x4000,
    fireOpacityTimesMap = 0x8000,
    diffuseTimesMap = 0x10000,
    opacityTimesMap = 0x20000,
    /// "pmbounces": secondary rays stop at one random step instead of compositing them all.
    stochasticBounces = 0x40000,
    /// Grid space is world space, whatever `setTransforms` was given.
    identityTransforms = 0x80000,
    /// "invgizmo": the cutter removes what is inside it instead of what is outside.
    invertCutter = 0x100000,
    /// The atmospheric integrators let the illuminator rescale each step's light.
    scaleTransmittance = 0x200000,
    /// "nolqshadows": the linked liquid casts no shadow on the particles.
    noLiquidShadows = 0x400000,
    noTransparencyMap = 0x800000,
    /// "pmprimary": camera rays stop at one random step too.
    stochasticPrimary = 0x1000000,
    /// "al_enable": the fire lights the scene through lights of its own.
    additionalLights = 0x4000000,
    madeByRenderObject = 0x8000000,
};

/// The render properties of the host's node.
enum class NodeFlag : uint32_t {
    generatesGi = 0x1,
    receivesGi = 0x2,
    castsNoShadow = 0x4,
    generatesCaustics = 0x8,
    receivesCaustics = 0x10,
    hiddenFromCamera = 0x20,
    hiddenFromReflections = 0x40,
    hiddenFromRefractions = 0x80,
    hiddenFromGi = 0x100,
};

/// The texture maps of a shader. The numbers cross the library boundary.
enum class TextureMap : int32_t {
    emission = 0,
    diffuse = 1,
    opacity = 2,
    surface = 3,
    /// The coarse and middle levels are baked into the channels; the fine one displaces each sample.
    coarseDisplacement = 4,
    middleDisplacement = 5,
    fineDisplacement = 6,
    fireOpacity = 11,
};
