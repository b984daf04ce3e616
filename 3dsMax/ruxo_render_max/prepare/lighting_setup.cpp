/*
 * Lets the fire of a volume light the scene: `addFireLightToScene` creates a light object and its
 * node, and `setupFireLighting` later fills that light with samples for a time. Both share the
 * render data, where the node list records whether a light was added and the sample list is
 * gathered anew for each fill. The user can stop the passes that gather, which leads to an abort,
 * as does running out of memory.
 */
#include "3dsMax/ruxo_render_max/prepare/lighting_setup.h"

#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "foundation/zorutils/log.h"
#include "foundation/zorutils/parallel.h"
#include "platform/host/core.h"
#include "platform/simulator/render_mode.h"
#include "volume/volume_shader.h"

namespace {

FireLightSettings readLightSettings(ParameterAccessor& simulator, Ticks time) {
    // Larger lights shine brighter by the square of their size, which the multipliers make up for.
    const float sizeScale = simulator.getFloat("radmult", time);
    // With a size of 2, a setting of 8 becomes 8 / 4 = 2. A size of 0 gives 0 instead of a
    // division by zero, and the light is then turned dark.
    const auto multiplier = [&](const char* name) {
        return sqr(sizeScale) == 0.0f ? 0.0f : simulator.getFloat(name, time) / sqr(sizeScale);
    };
    return {.sizeScale = sizeScale,
            .multiplier = multiplier("lightsmult"),
            .selfMultiplier = multiplier("lightsmultself"),
            .decay = static_cast<LightDecay>(simulator.getInt("al_decay")),
            .subdivs = simulator.getInt("subdivs"),
            .causticSubdivs = simulator.getInt("csubdivs"),
            .selfShadow = simulator.getInt("selfshadow"),
            .cutoff = simulator.getFloat("al_cutoff")};
}

/// False when the user stopped a pass.
bool gatherFire(VolumeShaderRenderData& data, ParameterAccessor& simulator, float selfMultiplier) {
    constexpr int allLights = 0;
    constexpr int threads = ZORUtils::ZorParallel::allThreads;
    VolumeShader& shader = *data.shader;
    // Samples of an earlier call must go even when there is no fire now, since the light is filled
    // from this list.
    data.fireLightSamples.truncate(0);
    const bool hasFire = shader.channels[ChannelSlot::emission].present ||
                         shader.flags.hasAny({ShaderFlag::emissionFromMap, ShaderFlag::fireOpacityFromMap});
    if (!hasFire) return true;

    const bool lightsOwnSmoke =
        shader.params.gridSelfShadow && isRendered(data.node) && simulator.isOn("darg");
    // Both passes return true when they were stopped, the opposite of this function.
    if (lightsOwnSmoke && shader.calcSelfIllumMap(shader.params.gridReductionInv, selfMultiplier, threads))
        return false;
    return !shader.createAdditionalLights(allLights, data.fireLightSamples, threads);
}

} // namespace

bool wantsFireLights(const INode* node, ParameterAccessor& simulator) {
    return (isRendered(node) || simulator.isOn("persistlights")) && simulator.isOn("earg") &&
           rendersFireAndSmoke(renderModeOf(simulator)) && simulator.isOn("al_enable");
}

FireLightObject* addFireLightToScene(VolumeShaderRenderData& data, SimulatorRecord& simulator) {
    if (getOptionsByte() || !wantsFireLights(data.node, simulator)) return nullptr;
    HostCore& host = hostCore();
    auto* object =
        static_cast<FireLightObject*>(host.CreateInstance(SuperClassId::light, FireLightObject::classId));
    // A missing class only costs the light and a warning; no abort follows.
    if (!object) {
        logMessage("[WARNING] No Fire Lights: their class is missing, or there is not enough memory!\n");
        return nullptr;
    }
    object->setSource(data.shader);

    INode* node = host.CreateObjectNode(object);
    // The node joins the scene only after the list has it, as `setupFireLighting` takes an empty
    // list to mean that no light was added.
    if (!node || !data.fireLightNodes.appendOrKeep(node)) {
        abortOutOfMemory();
        return nullptr;
    }
    node->setTransform(0, Matrix3::identity());
    host.AddLightToScene(node);
    node->setUserPropInt(u"Ruxo_Caustics_Subdivs", simulator.getInt("csubdivs"));
    node->setUserPropInt(u"Ruxo_Diffuse_Subdivs", simulator.getInt("gisubdivs"));
    return object;
}

bool setupFireLighting(VolumeShaderRenderData& data, FireLightObject* object, SimulatorRecord& simulator,
                       Ticks time) {
    if (data.fireLightNodes.empty()) return true;
    const FireLightSettings settings = readLightSettings(simulator, time);
    // Gathering comes before the light is looked at, so the self-illumination pass can run even
    // when there is no light object.
    if (!gatherFire(data, simulator, settings.selfMultiplier)) {
        abortOnce();
        data.fireLightSamples.clear();
        return false;
    }
    FireLightDesc* light = object ? object->getLight() : nullptr;
    if (!light) return true;
    if (settings.multiplier == 0.0f && settings.selfMultiplier == 0.0f) {
        light->turnDark();
        return true;
    }
    if (light->fill(data.fireLightSamples, settings)) return true;
    abortOutOfMemory();
    return false;
}
