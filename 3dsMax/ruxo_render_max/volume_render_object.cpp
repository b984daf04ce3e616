/*
 * Hands the renderer its instances of a simulator. For a plain node, newRenderInstance looks up
 * the shader that already exists and binds it. Under an instancer it appends a new shader to the
 * simulator's list, binds it, prepares it and, where the tree is in use, adds it to the scene's
 * volume tree. That whole sequence runs under the object's lock, because later steps rely on the
 * new shader being the last in the list. The object itself is kept in the host object's slot and
 * reused until destroyRenderSpecificData.
 */
#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/prepare/lighting_setup.h"
#include "3dsMax/ruxo_render_max/prepare/render_data.h"
#include "3dsMax/ruxo_render_max/render_progress.h"
#include "3dsMax/ruxo_render_max/scene_volumes.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "3dsMax/ruxo_render_max/volume_shader_max.h"
#include "foundation/ruxutils/delete_owned.h"
#include "platform/renderer/host_plugin/render_object.h"
#include "platform/simulator/render_mode.h"

using RuxUtils::RuxoCore;
using RuxUtils::RuxRenderInstance;

namespace {

/// A simulator in a render. An instancer gets a new shader for each of its copies; a plain node gets the
/// shader that the main plug-in has made for it.
class VolumeShaderRuxoObjectMax final : public RuxUtils::RuxRenderObject {
public:
    explicit VolumeShaderRuxoObjectMax(SimulatorRecord& simulator) : simulator(simulator) {}

    bool init(const ObjectState& state, INode* firstNode, RuxoCore* core) override;
    RuxRenderInstance* newRenderInstance(INode* instanceNode, RuxoCore* core, int32_t index) override;
    /// An instance goes with its shader.
    void deleteRenderInstance(RuxRenderInstance*) override {}

private:
    // Each value is a separate bit, as they are combined in warnedFlags.
    enum class Warning : uint32_t { fireLights = 0x1, lightCache = 0x2, bigGrids = 0x4 };

    VolumeShaderRuxoMax* findShader(const INode* instanceNode) const;
    VolumeShaderRuxoMax* addShader(INode* instanceNode);
    bool prepareInstanced(VolumeShaderRuxoMax& shader, RenderMode mode);
    void warnOfInstancing(VolumeShaderRuxoMax& shader);
    void warnOnce(Warning warning, SimulatorMessage message, const char* text);

    SimulatorRecord& simulator;
    // Kept per render object, so many copies of one simulator give each warning once.
    Flags<Warning> warnedFlags;
    /// Held while a shader is made and prepared.
    RuxUtils::CriticalSection lock{RuxUtils::CriticalSection::spinning};
};

bool VolumeShaderRuxoObjectMax::init(const ObjectState& state, INode* firstNode, RuxoCore* core) {
    if (!RuxRenderObject::init(state, firstNode, core)) return false;
    // The scene offset is already subtracted where the node's transform is built, in
    // transformInScene.
    setDoesSceneOffset(true);
    return true;
}

RuxRenderInstance* VolumeShaderRuxoObjectMax::newRenderInstance(INode* instanceNode, RuxoCore* core,
                                                                int32_t index) {
    // Once the render is aborted, for example because an earlier copy ran out of memory, no more
    // shaders are made.
    if (isRenderAborted()) return nullptr;
    const auto bind = [&](VolumeShaderRuxoMax* shader) {
        return shader ? shader->bindInstance(*this, instanceNode, core, index, simulator.instanceData)
                      : nullptr;
    };
    const RenderMode mode = renderModeOf(simulator);
    const bool isInstanced = RuxUtils::TransformService::of(core) != nullptr;
    // A simulator rendered as a mesh gets no shader of its own per copy, even under an instancer.
    // If its mode also renders as a primitive, the existing shader is used, otherwise there is no
    // instance.
    if (rendersAsMesh(mode) || !isInstanced)
        return rendersAsPrimitive(mode) ? bind(findShader(instanceNode)) : nullptr;

    const RuxUtils::CriticalSectionLock guard(lock);
    VolumeShaderRuxoMax* shader = addShader(instanceNode);
    // Binding comes before the preparation because it stores the render core, from which
    // checkRenderSettings gets the settings. If the preparation then fails, the instance is
    // withheld but the shader stays in the list.
    RuxRenderInstance* instance = bind(shader);
    return shader && prepareInstanced(*shader, mode) ? instance : nullptr;
}

VolumeShaderRuxoMax* VolumeShaderRuxoObjectMax::findShader(const INode* instanceNode) const {
    for (IVolumeShader3dsMax* shader : simulator.shaders) {
        // The cast requires that the simulator's list hold only shaders of this class. The first
        // one whose node matches is taken, and a node without a shader gives null.
        if (shader->getRenderData().node == instanceNode) return static_cast<VolumeShaderRuxoMax*>(shader);
    }
    return nullptr;
}

VolumeShaderRuxoMax* VolumeShaderRuxoObjectMax::addShader(INode* instanceNode) {
    std::unique_ptr<VolumeShaderRuxoMax> shader(new VolumeShaderRuxoMax(instanceNode, simulator.hostObject));
    // The pointer stays owned here until the list has accepted it, so a failed append deletes the
    // shader. After that it is released, or the list would be left with a dangling pointer.
    if (!shader || !simulator.shaders.appendOrKeep(shader.get())) {
        abortOutOfMemory();
        return nullptr;
    }
    shader->flags.set(ShaderFlag::madeByRenderObject);
    return shader.release();
}

bool VolumeShaderRuxoObjectMax::prepareInstanced(VolumeShaderRuxoMax& shader, RenderMode mode) {
    VolumeSceneManager* manager = findSceneManager();
    if (!manager) return false;
    const Ticks time = hostCore().currentTime();
    const bool usesTree = manager->usesVolumeTree(time);
    // Fire lighting is left out of the preparation when the scene does not use the volume tree.
    const Preparation outcome = prepareRenderData(simulator, shader, time, usesRamps(mode),
                                                  usesTree ? fullPreparation : unlitPreparation);
    const bool joinsTree = usesTree && mode == RenderMode::volumetric;
    // The order matters: the tree takes only a prepared volume, and after a failed preparation the
    // second test is not reached.
    if (outcome == Preparation::outOfMemory || (joinsTree && !addToVolumeTree(*manager, shader))) {
        abortOutOfMemory();
        return false;
    }
    // Works on the last shader in the list, which is this one as long as the lock is held.
    applySceneSettings(*manager, simulator);
    warnOfInstancing(shader);
    return true;
}

void VolumeShaderRuxoObjectMax::warnOfInstancing(VolumeShaderRuxoMax& shader) {
    if (wantsFireLights(shader.getRenderData().node, simulator)) {
        warnOnce(Warning::fireLights, SimulatorMessage::instancedFireLights,
                 "The 'Create Fire Lights' option is not supported for instanced 'Simulator' nodes");
    }
    if (shader.flags.has(ShaderFlag::lightCache)) {
        warnOnce(Warning::lightCache, SimulatorMessage::instancedLightCache,
                 "Using 'Volume Light Cache' on many instanced volumes will consume a large amount of RAM "
                 "per each instance");
    }
    if (simulator.isOn("optvolpass")) {
        warnOnce(Warning::bigGrids, SimulatorMessage::instancedBigGrids,
                 "Having 'Optimize Big Volumetric Grids' enabled on large number of instanced 'Simulator' "
                 "nodes will consume a large amount of RAM per each instance");
    }
}

void VolumeShaderRuxoObjectMax::warnOnce(Warning warning, SimulatorMessage message, const char* text) {
    if (warnedFlags.has(warning)) return;
    // Needs no lock of its own, since the caller holds the object's lock through the whole
    // preparation.
    warnedFlags.set(warning);
    showSimulatorMessage(simulator, text, message);
}

} // namespace

RuxUtils::RuxRenderObject* createRenderSpecificData(SimulatorRecord* simulator) {
    if (!simulator || !simulator->hostObject) return nullptr;
    // A reference to the host object's own pointer, so the assignment below stores the new object
    // there and the next call finds it.
    RuxUtils::RuxRenderObject*& slot = simulator->hostObject->renderObject;
    if (!slot) slot = new VolumeShaderRuxoObjectMax(*simulator);
    return slot;
}

void destroyRenderSpecificData(SimulatorRecord* simulator) {
    if (simulator && simulator->hostObject) deleteOwned(simulator->hostObject->renderObject);
}
