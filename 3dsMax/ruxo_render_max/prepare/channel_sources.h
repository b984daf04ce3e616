#pragma once

#include "platform/simulator/simulator_record.h"

class VolumeShader;

/// Stores in the record the range of the channel that feeds a ramp: {0, 1} when no channel does or with
/// `unitRange`, {0, 0} when `frame` is null or lacks it.
void setChannelRange(SimulatorRecord& simulator, RampSource source, ZorvaneFrameData* frame,
                     bool unitRange = false);

/// Decides from the simulator's settings, and from which maps the shader has, where its emission, colour,
/// opacity and surface come from. Sets the flags, ramps and remaps that follow from it, and binds the
/// channels of `frame`, which may be null. The other parameters must have been copied before.
void connectChannelSources(VolumeShader& shader, SimulatorRecord& simulator, ZorvaneFrameData* frame,
                           Ticks time);
