#pragma once

#include "grid/samplers.h"
#include "volume/volume_sample.h"

enum class FireOpacityMode : int32_t {
    /// The fire shows only where there is smoke.
    smoke = 0,
    /// The fire glows without hiding what is behind it.
    additive = 1,
    /// The fire has an opacity of its own.
    own = 2,
};

/// How light that scatters more than once is treated.
enum class Scattering : int32_t {
    rayTraced = 0,
    disabled = 1,
    /// Approximated in the volume's shadow on itself.
    approximate = 2,
    /// Approximated in every shadow that the volume casts.
    approximateWithShadows = 3,
};

enum class DisplacementMode : int32_t {
    alongGradient = 0,
    alongSurfaceNormal = 1,
    vectorAtSurface = 2,
    vectorAtSample = 3,
};

enum class LightDecay : int32_t { none = 0, inverse = 1, inverseSquare = 2 };

/// The render settings of a volume. They are stored as the scene gives them, unchecked.
struct VolumeShaderParams {
    SamplerKind sampler = SamplerKind::bSpline;
    Color simpleColor{};
    /// A point is inside the isosurface where the surface channel is above this.
    float surfLevel = 1500.0f;
    /// How far the surface channel's gradient bends a ray in the heat-haze mode.
    float hhFactor = 0.00001f;
    /// The logarithm of the transparency of one cell of smoke of density 1.
    float smokeExtinction = -0.6931472f;
    /// A ray ends once it is less transparent than this.
    float stopTransp = 0.01f;
    /// A step is skipped when its opacity per cell is no more than this.
    float skipTransp = 0.01f;
    /// The march steps of shading rays and of shadow rays, in cells.
    float rendStep = 0.8f;
    float rendShadStep = 2.0f;
    /// Multiplies the diffuse colour unless scattering is ray-traced.
    float difMul = 1.0f;
    /// How deep approximated scattering carries external light, and the fire's own.
    float transfExt = 1.0f;
    float transfOwn = 1.0f;
    FireOpacityMode fireOpacityMode = FireOpacityMode::smoke;
    /// The depth in world units over which the volume fades towards the grid's faces.
    float borderFade = 0.0f;
    float displMul = 1.0f;
    float playSpeed = 0.0f;
    float frameSeconds = 0.0f;
    float mbMult = 1.0f;
    float bias = 0.0f;
    Scattering noScatter = Scattering::approximate;
    float brdfScatter = 0.25f;
    float brdfScatterNoGI = 0.25f;
    float giMultiplier = 1.0f;
    float giGenerateMultiplier = 1.0f;
    float shadowOpacityScale = 1.0f;
    /// Scales distances along each grid axis when a step's length is measured.
    Vector axisScale{1.0f};
    /// In frames; the centre is counted from the frame's time.
    float shutterLength = 0.0f;
    float shutterCentre = 0.0f;
    int32_t bounces = 0;
    DisplacementMode displ2d = DisplacementMode::alongGradient;
    int32_t volNorm = 0;
    int32_t volZDepth = 0;
    /// How far the light cache lowers the renderer's sampling effort, from 0 to 0.999.
    float subRed = 0.0f;
    /// The self-illumination map lights the smoke.
    bool gridSelfShadow = false;
    float gridReductionInv = 1.0f;
    float selfIllumMapMinPow = 0.1f;
    LightDecay alDecay = LightDecay::inverseSquare;
    /// The particles' velocities are wanted, for motion blur or the velocity channel.
    bool velocityChannel = false;
    float causticsMultiplier = 1.0f;
    /// The slots that a step's colour depends on.
    SampleMask channelMask;
    bool diffuseFromColorChannels = false;
    float shadStrength = 1.0f;
    float inverseGamma = 1.0f;
    bool mbGrid = false;
    int32_t mbSmooth = 3;
    int32_t optVolPass = 1;
    bool fadeByLevel = false;
    float displFade = 0.0f;
    bool fadeByVel = false;
    float displVelFade = 0.0f;
    bool useFadeObj = false;
    float displGeomFade = 0.0f;
    bool motionBlurOn = false;
    /// Multiply the emission map and the fire-opacity map.
    float eMult = 1.0f;
    float etMult = 1.0f;
    /// Multiplies the particles' velocities.
    float velMult = 1.0f;
};
