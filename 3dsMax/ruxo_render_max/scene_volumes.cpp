/*
 * Connects a simulator's volumes with the manager that the whole scene shares. Volumes with
 * something to show are listed and put in the manager's tree, the scene's settings are copied into
 * the simulator, and the tree gets its step budget from the renderer. The tree, its list of
 * volumes and the manager's gamma are changed under sharedSceneLock. Gamma passes from each shader
 * to the next in the simulator's list, so applySceneSettings has to run after every append, in
 * order.
 */
#include "3dsMax/ruxo_render_max/scene_volumes.h"

#include "3dsMax/ruxo_render_max/exports.h"
#include "3dsMax/ruxo_render_max/library_globals.h"
#include "3dsMax/ruxo_render_max/simulator_messages.h"
#include "platform/renderer/host_plugin/global_context.h"
#include "platform/simulator/volume_shader_interface.h"
#include "render/volume/tree/wrapping_box.h"
#include "volume/volume_shader.h"

using RuxUtils::CriticalSectionLock;

namespace {

/// Returns the inverse gamma.
float copySettings(const IParamBlock2& settings, ParameterAccessor& simulator) {
    constexpr float leastGamma = 1e-4f;
    const float gamma = settings.getFloat(SceneSetting::gammaMultiplier);
    simulator.setInt("exportasvolgrid", 0, settings.getInt(SceneSetting::exportAsVolumeGrid));
    simulator.setFloat("gamma_mult", 0, gamma);
    simulator.setInt("prob_rend", 0, isProbabilisticShadingOn(&settings));
    simulator.setInt("prob_samples", 0, settings.getInt(SceneSetting::probabilisticSamples));
    simulator.setInt("prob_samples_gi", 0, settings.getInt(SceneSetting::probabilisticSamplesGI));
    // A multiplier of 4 gives 0.25. One of 0.0001 or less is returned unchanged, which avoids a
    // division by zero.
    return gamma > leastGamma ? 1.0f / gamma : gamma;
}

void warnOfTooFewLevels(SimulatorRecord& simulator, int32_t levels, int32_t levelsPerInstance) {
    constexpr int32_t enoughInstances = 128;
    // Estimates how many instances a ray can cross before its levels run out. With 50 levels, 5
    // per instance and 200 shaders, that is 10, fewer than 128, so the message suggests 50 * 128 /
    // 10 = 640. A simulator with fewer than 128 shaders needs only enough for its own count. The
    // outer maximum keeps the later divisor at 1 or more.
    const int32_t instancesPerRay = levelsPerInstance == 0 ? 1 : std::max(levels / levelsPerInstance, 1);
    if (instancesPerRay >= std::min(enoughInstances, simulator.shaders.count())) return;
    const ZorString text =
        ZorString::format("To get better results with Volumetric mode rendering for many instances,\n"
                          "you may need to increase the Max transparency levels of Ruxo above %d.",
                          saturateToInt(static_cast<double>(levels) * enoughInstances / instancesPerRay));
    showSimulatorMessage(simulator, text.ptr(), SimulatorMessage::tooFewLevelsForInstances);
}

} // namespace

bool addToVolumeTree(VolumeSceneManager& manager, IVolumeShader3dsMax& shader) {
    VolumeShader& volume = *shader.getVolumeShader();
    if (!volume.flags.hasAny({ShaderFlag::gridSetUp, ShaderFlag::emissionFromMap,
                              ShaderFlag::fireOpacityFromMap, ShaderFlag::opacityFromMap,
                              ShaderFlag::surfaceFromMap})) {
        return true;
    }
    // Held until the return, so that the entry removed after a failed insertion is still the one
    // appended here and not another simulator's.
    const CriticalSectionLock lock(sharedSceneLock());
    // Releasing the tree keeps its failure, which would abort every later render.
    if (manager.treeVolumes.empty()) manager.volumeTree.failed = false;
    if (!manager.treeVolumes.appendOrKeep(&volume)) return false;
    if (addVolumeShader(manager.volumeTree, volume, shader.getBoundingBox())) return true;
    manager.treeVolumes.truncate(manager.treeVolumes.count() - 1);
    return false;
}

void applySceneSettings(VolumeSceneManager& manager, SimulatorRecord& simulator) {
    const auto inverseGammaOf = [&](int index) -> float& {
        return simulator.shaders[index]->getVolumeShader()->params.inverseGamma;
    };
    // The simulator must have at least one shader, since the last one is indexed without a check.
    const int newest = simulator.shaders.count() - 1;
    if (newest > 0) {
        inverseGammaOf(newest) = inverseGammaOf(newest - 1);
    } else if (manager.settings) {
        inverseGammaOf(newest) = copySettings(*manager.settings, simulator);
        // Only the manager is shared, so the simulator's own parameters are copied before the lock
        // is taken.
        const CriticalSectionLock lock(sharedSceneLock());
        manager.inverseGamma = inverseGammaOf(newest);
    }
}

void setVolumeInstanceTreeMaxTransp(SimulatorRecord* simulator) {
    VolumeSceneManager* manager = findSceneManager();
    if (!manager) return;
    QNDTree& tree = manager->volumeTree;
    const RuxUtils::RenderSettings* settings = RuxUtils::settingsOf(RuxUtils::activeRenderer());
    int32_t levelsPerInstance;
    {
        // The step count is copied out so that the lock is free again before a message may be
        // shown.
        const CriticalSectionLock lock(sharedSceneLock());
        // The budget is -1 when the active renderer has no settings.
        tree.stepBudget = settings ? settings->maxTransparencyLevels : -1;
        levelsPerInstance = tree.maxVolumeSteps;
    }
    if (settings && tree.enabled && simulator && simulator->shaders.count() > VolumeFinder::fewVolumes) {
        warnOfTooFewLevels(*simulator, settings->maxTransparencyLevels, levelsPerInstance);
    }
}
