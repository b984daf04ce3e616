/*
 * Compares a prepared shader with the settings of the renderer and the scene, then warns the user
 * or changes the shader for this render. Both checks concern only modes that render fire and
 * smoke. They alter the shader's copy of the settings and not the simulator's, so the user's
 * choice returns with the next `copyRenderParameters`, and they must run after it.
 */
#include "3dsMax/ruxo_render_max/prepare/settings_checks.h"

#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "platform/renderer/host_plugin/class_ids.h"
#include "platform/simulator/render_mode.h"
#include "platform/simulator/scene_manager.h"
#include "volume/volume_shader.h"

using RuxUtils::RenderSettings;

namespace {

// A scene without a manager counts as one without probabilistic shading.
bool sceneShadesProbabilistically() {
    const VolumeSceneManager* manager = findSceneManager();
    return manager && isProbabilisticShadingOn(manager->settings);
}

void warnAbout(const VolumeShaderRenderData& data, SimulatorRecord& simulator, const char* text,
               SimulatorMessage message) {
    showSimulatorMessage(simulator, (nodeNameOf(data.node) + ": " + text).ptr(), message);
}

/// As a primitive, the volume spends one transparency level on each step.
void checkTransparencyLevels(const VolumeShaderRenderData& data, SimulatorRecord& simulator,
                             const RenderSettings& settings) {
    const VolumeShader& shader = *data.shader;
    // Rejects zero, negative and NaN steps before the division below.
    if (!(shader.params.rendStep > 0.0f)) return;
    // The diagonal is the longest way through the grid. A grid of 100 by 100 by 100 cells has a
    // diagonal of about 173.2, so a step of 0.5 needs about 346 levels. Saturating keeps a tiny
    // step from overflowing the integer.
    const int32_t steps = saturateToInt(length(shader.resolution.toVector()) / shader.params.rendStep);
    if (settings.maxTransparencyLevels >= steps) return;
    const ZorString text =
        ZorString::format("To get better results with Volumetric Geometry mode rendering,\n"
                          "you may need to increase the Max transparency levels of Ruxo to about %d.",
                          steps);
    warnAbout(data, simulator, text.ptr(), SimulatorMessage::tooFewTransparencyLevels);
}

void checkRayIntensityClamp(const VolumeShaderRenderData& data, SimulatorRecord& simulator,
                            const RenderSettings& settings) {
    const Flags<ShaderFlag> flags = data.shader->flags;
    // Fire that emits without the additional lights reaches the scene only through global
    // illumination, where a clamp on ray intensity cuts its brightness.
    const bool lightsThroughGi = flags.has(ShaderFlag::emission) && !flags.has(ShaderFlag::additionalLights);
    if (!lightsThroughGi || !settings.globalIllumination || !settings.clampsRayIntensity) return;
    warnAbout(data, simulator,
              "Rendering in GI mode without using the Zorvane Fire Lights will produce incorrect "
              "illumination unless you turn off 'Max ray intens' in Ruxo.",
              SimulatorMessage::giWithoutFireLights);
}

// All conditions must hold together: a cache without diffuse shading, another image sampler or
// probabilistic shading each leave the cache on.
bool lightCacheSlowsRender(const VolumeShader& shader, const RenderSettings& settings) {
    return shader.flags.hasAll({ShaderFlag::lightCache, ShaderFlag::diffuse}) &&
           settings.imageSampler == RuxUtils::ImageSampler::progressive && !sceneShadesProbabilistically();
}

} // namespace

void checkRendererSettings(VolumeShaderRenderData& data, SimulatorRecord& simulator,
                           const RenderSettings& settings, bool quiet) {
    const RenderMode mode = renderModeOf(simulator);
    if (!rendersFireAndSmoke(mode)) return;
    if (!quiet) {
        if (mode == RenderMode::volumetricGeometry) checkTransparencyLevels(data, simulator, settings);
        checkRayIntensityClamp(data, simulator, settings);
    }
    if (!lightCacheSlowsRender(*data.shader, settings)) return;

    // The flag is cleared before `quiet` is tested, so a quiet preparation renders in the same way
    // as one that warns.
    data.shader->flags.clear(ShaderFlag::lightCache);
    if (quiet) return;
    warnAbout(data, simulator,
              "Using the Progressive sampler with the Volume Light Cache will slow down the rendering "
              "considerably.\n"
              "The Volume Light Cache will not be used for this render.",
              SimulatorMessage::lightCacheWithProgressiveSampler);
}

void checkFireOpacityMode(VolumeShaderRenderData& data, SimulatorRecord& simulator, bool quiet) {
    VolumeShader& shader = *data.shader;
    // `additive` is the mode that the message below calls 'Fully Visible'.
    const bool glowsWithoutOpacity =
        shader.flags.has(ShaderFlag::emission) && shader.params.fireOpacityMode == FireOpacityMode::additive;
    if (!glowsWithoutOpacity || !rendersFireAndSmoke(renderModeOf(simulator))) return;
    // The second renderer keeps the chosen mode even if the scene shades probabilistically.
    if (RuxUtils::isCurrentRenderer(RuxUtils::secondRendererClassId) || !sceneShadesProbabilistically())
        return;

    // `selfIllumMapMinPow` was derived from the mode but needs no update: `copyFire` squares it
    // only for `own`, and this change goes from `additive` to `smoke`.
    shader.params.fireOpacityMode = FireOpacityMode::smoke;
    if (quiet) return;
    warnAbout(data, simulator,
              "The 'Fully Visible' Fire Opacity Mode will not work correctly with Probabilistic Shading\n"
              "Falling back to 'Use Smoke Opacity' for this render.",
              SimulatorMessage::fullyVisibleFireWithProbabilisticShading);
}
