#pragma once

#include "platform/simulator/fire_light_object.h"
#include "platform/simulator/simulator_record.h"
#include "platform/simulator/volume_render_data.h"

/// Whether the fire of the simulator at `node`, which may be null, is to light the scene.
bool wantsFireLights(const INode* node, ParameterAccessor& simulator);

/// Creates the light object for the shader's fire and a node for it. Null when none is wanted, or the host
/// cannot make them.
FireLightObject* addFireLightToScene(VolumeShaderRenderData& data, SimulatorRecord& simulator);

/// Turns the fire into point lights and hands them to the light of `object`, which may be null. Does nothing
/// for a shader without a light node. False, and the render is aborted, when the user stopped a pass or the
/// light found no memory.
bool setupFireLighting(VolumeShaderRenderData& data, FireLightObject* object, SimulatorRecord& simulator,
                       Ticks time);
