#pragma once

#include "platform/renderer/ray.h"

class VolumeShaderRuxo;

/// Marches the ray on to its next layer in the volume, and leaves that layer's distance in its `hitDistance`.
/// The layer itself stays in the volume's `rayDataTables`.
bool findVolumeLayer(VolumeShaderRuxo& volume, RuxUtils::RSRay& ray);
