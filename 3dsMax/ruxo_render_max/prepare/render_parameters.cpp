/*
 * Rebuilds a shader's flags and parameters from the simulator's named settings and converts them
 * to the forms the shader holds. `copyRenderParameters` first clears what an earlier preparation
 * left, then sets flags and grid size, lets one helper fill each group of parameters, and connects
 * the channels last. Percentages become fractions, and transparencies that were entered as
 * opacities are turned round.
 */
#include "3dsMax/ruxo_render_max/prepare/render_parameters.h"

#include "3dsMax/ruxo_render_max/prepare/channel_sources.h"
#include "cache/frame/frame_data.h"
#include "platform/simulator/render_mode.h"
#include "volume/volume_shader.h"

namespace {

constexpr float percent = 0.01f;

// Without a frame the shader is released completely, with one it only loses its channels. The
// flags are assigned as a whole, so any that were set before this call are gone afterwards.
void startAfresh(VolumeShader& shader, bool hasFrame) {
    shader.releaseChannels();
    if (!hasFrame) {
        // The gamma is the scene's, and is handed to a shader only once.
        const float inverseGamma = shader.params.inverseGamma;
        shader.release();
        shader.params.inverseGamma = inverseGamma;
    }
    shader.flags = ShaderFlag::scaleTransmittance;
}

// The light cache flag is only a wish at this point. The settings checks clear it where the cache
// would slow the render, and `Preparer::allocateLightCache` clears it when memory runs out.
void copyFlags(Flags<ShaderFlag>& flags, ParameterAccessor& simulator, Ticks time, bool withSources) {
    const RenderMode mode = renderModeOf(simulator);
    flags.set(ShaderFlag::heatHaze, mode == RenderMode::heatHaze);
    flags.set(ShaderFlag::isosurface, mode == RenderMode::isosurface && !withSources);
    flags.set(ShaderFlag::atmospheric, !rendersAsPrimitive(mode));

    // A setting copied without `at` is read at time 0, whatever time is being prepared.
    const auto copyLowBit = [&](ShaderFlag flag, const char* name, Ticks at = 0) {
        flags.set(flag, simulator.isLowBitOn(name, at));
    };
    copyLowBit(ShaderFlag::lightCache, "lightcache");
    copyLowBit(ShaderFlag::stochasticBounces, "pmbounces");
    copyLowBit(ShaderFlag::stochasticPrimary, "pmprimary");
    copyLowBit(ShaderFlag::jitter, "jitter", time);
    copyLowBit(ShaderFlag::invertCutter, "invgizmo", time);
    copyLowBit(ShaderFlag::additionalLights, "al_enable");
}

void copyMarching(VolumeShaderParams& params, ParameterAccessor& simulator, Ticks time) {
    // Air's refractive index less one, and the inverse of the temperature in kelvins at which it holds.
    constexpr float airRefractivity = 0.000293f;
    constexpr float perKelvin = 0.0033333334f;
    // A factor of 1 gives about -9.77e-7, which is -0.000293 divided by 300 kelvins.
    params.hhFactor = simulator.getFloat("hhfactor", time) * -airRefractivity * perKelvin;
    // The steps are entered as percentages of a grid cell: 50 becomes 0.5, or two steps to a cell.
    params.rendStep = static_cast<float>(simulator.getInt("rendstep")) * percent;
    params.rendShadStep = static_cast<float>(simulator.getInt("rendshadstep")) * percent;
    params.sampler = static_cast<SamplerKind>(simulator.getInt("sampler"));
    params.borderFade = simulator.getFloat("borderFade", time);
    params.surfLevel = simulator.getFloat("surflevel", time);
    // A bias that is switched off is stored as zero, so the shader needs no separate switch for
    // it.
    params.bias = simulator.isOn("usebias") ? simulator.getFloat("bias") : 0.0f;
    params.optVolPass = simulator.getInt("optvolpass");
    params.volNorm = simulator.getInt("volnorm");
    params.volZDepth = simulator.getInt("volzdepth");
}

// With `transpmode` on, the user's numbers are opacities. A smoke value of 0.9 is then a
// transparency of 0.1, and its logarithm, about -2.303, is multiplied by the frame's scale to give
// the extinction.
void copyTransparency(VolumeShaderParams& params, ParameterAccessor& simulator, ZorvaneFrameData* frame,
                      Ticks time) {
    constexpr float leastTransparency = 1e-12f;
    const bool givenAsOpacity = simulator.isOn("transpmode");
    // `skiptransp` passes the opposite condition from the other two: entered as a transparency of
    // 0.999, it is held as an opacity of 0.001.
    const auto read = [&](const char* name, bool complemented) {
        const float value = simulator.getFloat(name, time);
        return complemented ? 1.0f - value : value;
    };
    // The lower bound keeps the logarithm finite: a transparency of 0 gives about -27.6 instead of
    // minus infinity. The upper bound keeps the logarithm from becoming positive.
    const float smoke = clampOrLow(read("smoketransp", givenAsOpacity), leastTransparency, 1.0f);
    params.smokeExtinction = std::log(smoke) * simulator.getFrameScale(frame);
    params.stopTransp = read("stoptransp", givenAsOpacity);
    // Despite its name, the shader holds this one as an opacity.
    params.skipTransp = read("skiptransp", !givenAsOpacity);
}

void copyScattering(VolumeShaderParams& params, ParameterAccessor& simulator, Ticks time) {
    constexpr float mostSubdivReduction = 0.999f;
    const int32_t bounces = simulator.getInt("bounces");
    // Zero bounces means no limit, which is expressed as the largest integer.
    params.bounces = bounces == 0 ? std::numeric_limits<int32_t>::max() : bounces;
    params.difMul = simulator.getFloat("difmul");
    params.transfExt = simulator.getFloat("transfext", time);
    params.transfOwn = simulator.getFloat("transfown", time);
    params.shadStrength = simulator.getFloat("shad_strength", time);
    // The reduction stops short of a full one: a setting of 1 is stored as 0.999.
    params.subRed = clampOrLow(simulator.getFloat("subred"), 0.0f, mostSubdivReduction);
    params.noScatter = static_cast<Scattering>(simulator.getInt("noscatter"));
    params.brdfScatter = simulator.getFloat("brdfscatter");
    params.brdfScatterNoGI = simulator.getFloat("brdfscatternogi");
}

void copyFire(VolumeShaderParams& params, ParameterAccessor& simulator, Ticks time) {
    constexpr int32_t gridBasedSelfShadow = 2;
    // Grid-based self-shadowing belongs to the fire lights, so it stays off without them even when
    // it is selected.
    params.gridSelfShadow =
        simulator.isOn("al_enable") && simulator.getInt("selfshadow") == gridBasedSelfShadow;
    // The percentage is turned into its reciprocal: 50 gives 2, and 100 gives 1.
    params.gridReductionInv = 1.0f / (simulator.getFloat("gridreduct", time) * percent);
    params.alDecay = static_cast<LightDecay>(simulator.getInt("al_decay"));
    params.eMult = simulator.getFloat("emult");
    params.etMult = simulator.getFloat("etmult");
    params.fireOpacityMode = static_cast<FireOpacityMode>(simulator.getInt("fire_opacity_mode"));
    const float leastPower = simulator.getFloat("self_illum_map_min_pow");
    // The threshold is squared only when the fire has its own opacity: 0.1 becomes 0.01 there and
    // stays 0.1 in the other modes. `fireOpacityMode` has to be set before this line.
    params.selfIllumMapMinPow = params.fireOpacityMode == FireOpacityMode::own ? sqr(leastPower) : leastPower;
}

void copyDisplacement(VolumeShaderParams& params, ParameterAccessor& simulator, Ticks time) {
    params.displMul = simulator.getFloat("displmul", time);
    params.fadeByLevel = simulator.isOn("fadebylevel");
    params.displFade = simulator.getFloat("displfade");
    params.fadeByVel = simulator.isOn("fadebyvel");
    params.displVelFade = simulator.getFloat("displvelfade");
    params.useFadeObj = simulator.isOn("usefadeobj");
    params.displGeomFade = simulator.getFloat("displgeomfade");
}

void copyMotion(VolumeShaderParams& params, ParameterAccessor& simulator, Ticks time) {
    params.playSpeed = simulator.getFloat("play_speed", time);
    // The host counts 4800 ticks to a second, so at 30 frames per second a frame has 160 ticks and
    // this gives 1/30.
    params.frameSeconds = static_cast<float>(GetTicksPerFrame()) * (1.0f / ticksPerSecond);
    params.mbMult = simulator.getFloat("mbmult", time);
    params.mbGrid = simulator.isOn("mbgrid");
    params.mbSmooth = simulator.getInt("mbsmooth");
}

} // namespace

void copyRenderParameters(VolumeShader& shader, SimulatorRecord& simulator, Ticks time, bool withSources) {
    ZorvaneFrameData* frame = simulator.currentFrame();
    startAfresh(shader, frame != nullptr);
    copyFlags(shader.flags, simulator, time, withSources);
    shader.setGridSize(frame ? frame->resolution : simulator.defaultGridSize);

    VolumeShaderParams& params = shader.params;
    copyMarching(params, simulator, time);
    copyTransparency(params, simulator, frame, time);
    copyScattering(params, simulator, time);
    copyFire(params, simulator, time);
    copyDisplacement(params, simulator, time);
    copyMotion(params, simulator, time);
    // The channels come last, as `startAfresh` has released the old ones and the flags, size and
    // parameters are now in place.
    connectChannelSources(shader, simulator, frame, time);
}
