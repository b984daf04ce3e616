#pragma once

#include "platform/simulator/scene_manager.h"
#include "platform/simulator/simulator_record.h"

// What instanced volumes have to do with the scene's manager. Several simulators may call these at once.

/// Lists a prepared volume and adds it to the tree, unless it has nothing to show. False, with neither
/// done, when memory runs out.
[[nodiscard]] bool addToVolumeTree(VolumeSceneManager& manager, IVolumeShader3dsMax& shader);

/// For the newest of the simulator's shaders: the first one copies the scene's settings into the simulator,
/// and each gets the scene's gamma.
void applySceneSettings(VolumeSceneManager& manager, SimulatorRecord& simulator);
