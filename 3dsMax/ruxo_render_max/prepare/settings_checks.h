#pragma once

#include "platform/renderer/settings.h"
#include "platform/simulator/simulator_record.h"
#include "platform/simulator/volume_render_data.h"

/// Warns of renderer settings that spoil the volume, and turns the light cache off where it would slow the
/// render down. `quiet` leaves out only the messages.
void checkRendererSettings(VolumeShaderRenderData& data, SimulatorRecord& simulator,
                           const RuxUtils::RenderSettings& settings, bool quiet);

/// Probabilistic shading cannot show fire that has no opacity, so it falls back to the smoke's.
void checkFireOpacityMode(VolumeShaderRenderData& data, SimulatorRecord& simulator, bool quiet);
