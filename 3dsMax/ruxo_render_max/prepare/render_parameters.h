#pragma once

#include "platform/simulator/simulator_record.h"

class VolumeShader;

/// Starts the shader afresh on the simulator's current frame, or its default grid without one: sets its
/// flags, grid size and parameters for `time` and binds its channels. Its maps must be in place; it is not
/// placed in the world. `withSources` says that the simulator's ramps have been built.
void copyRenderParameters(VolumeShader& shader, SimulatorRecord& simulator, Ticks time, bool withSources);
