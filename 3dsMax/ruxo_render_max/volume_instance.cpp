/*
 * Prepares a simulator's shader at the start of a frame and gives the renderer texture coordinates
 * while it shades. Preparation comes first; only if it did not run out of memory is the medium's
 * identity passed on to the shader.
 */
#include "3dsMax/ruxo_render_max/volume_instance.h"

#include "3dsMax/ruxo_render_max/prepare/render_data.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "3dsMax/ruxo_render_max/volume_shader_max.h"
#include "platform/simulator/render_mode.h"
#include "platform/simulator/scene_manager.h"

VolumeShaderRuxoInstanceMax::VolumeShaderRuxoInstanceMax(VolumeShaderRuxoMax& shader)
    : ZorvaneRuxoInstanceMax(shader), shader(shader) {}

void VolumeShaderRuxoInstanceMax::frameBegin(Ticks time, RuxoCore* core) {
    ZorvaneRuxoInstanceMax::frameBegin(time, core);
    if (!prepareShader(time)) return abortOutOfMemory();
    takeMedium(*core);
}

bool VolumeShaderRuxoInstanceMax::prepareShader(Ticks time) {
    SimulatorRecord* simulator = findSimulatorRecord(node);
    // True means that memory did not run out, not that anything was prepared. A node with no
    // simulator record, or a scene without a manager, is simply skipped.
    if (!simulator || !findSceneManager()) return true;
    // A simulator that is not rendered itself must still be prepared when its lights stay on while
    // it is hidden.
    const bool lightsWhileHidden = simulator->isOn("al_enable") && simulator->isOn("persistlights");
    const RenderMode mode = renderModeOf(*simulator);
    if (!rendersAsPrimitive(mode) || !(isRendered(node) || lightsWhileHidden)) return true;
    return prepareRenderData(*simulator, shader, time, usesRamps(mode), fullPreparation) !=
           Preparation::outOfMemory;
}

void VolumeShaderRuxoInstanceMax::takeMedium(RuxoCore& core) {
    auto* source = findInterface<RuxUtils::MediumSource>(node ? node->objectReference() : nullptr);
    RuxUtils::ContextProvider* provider = source ? core.getContextProvider(0) : nullptr;
    // A borrowed context has to go back to its provider, so nothing may return between here and
    // returnContext.
    RuxoContext* context = provider ? provider->borrowContext() : nullptr;
    if (!context) return;
    owner.volumeIdentity = source->getMedium(*context);
    provider->returnContext(context);
}

Vector VolumeShaderRuxoInstanceMax::getUVW(const RuxoContext& context, int32_t) {
    constexpr float leastBias = 1e-6f;
    const Transform worldToGrid = owner.getTransformAtTime(context.time);
    const Vector uvw = owner.getUVW(worldToGrid.transformPoint(context.hit.point));
    const float bias = owner.params.bias;
    if (std::abs(bias) <= leastBias) return uvw;
    // Moves the lookup back toward the ray's origin by `bias`. The direction is normalized after
    // its transformation, so the node's scale does not change the distance: moving along +z with a
    // bias of 0.5, (3, 4, 5) becomes (3, 4, 4.5).
    return uvw - normalize(worldToGrid.transformVector(context.ray.direction)) * bias;
}
