#pragma once

#include "platform/renderer/ray.h"

class VolumeShaderRuxo;

/// Finds the ray's next crossing of the isosurface, as far as the cutter leaves it standing, and leaves its
/// distance in the ray's `hitDistance`. Its normal stays in the volume's `rayDataTables`.
bool findIsosurfaceHit(VolumeShaderRuxo& volume, RuxUtils::RSRay& ray);
