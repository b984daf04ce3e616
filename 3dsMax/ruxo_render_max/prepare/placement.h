#pragma once

#include "platform/simulator/simulator_record.h"
#include "platform/simulator/volume_shader_interface.h"

/// Puts the grid where the simulator is at `time`, standing still.
void placeAtRest(VolumeShaderRenderData& data, const SimulatorRecord& simulator, Ticks time);

/// Asks for the node's shutter. For motion blur or a velocity channel it readies the frame's velocity; with
/// motion blur it also moves the grid over the shutter, and otherwise leaves it where it is. False when the
/// user stopped the pass that builds the motion-blur grid.
[[nodiscard]] bool setupMotionBlur(VolumeShaderRenderData& data, SimulatorRecord& simulator, Ticks time);
