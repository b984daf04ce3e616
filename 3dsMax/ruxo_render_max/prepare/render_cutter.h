#pragma once

#include "platform/simulator/simulator_record.h"

class VolumeShader;

/// Gives the shader the simulator's Render Cutter as it is at `time`, if it has one and `node` is rendered.
void applyRenderCutter(VolumeShader& shader, SimulatorRecord& simulator, const INode* node, Ticks time);
