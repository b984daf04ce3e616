#pragma once

#include "volume/volume_shader.h"

/// Builds the shader's transparency map whether or not the grid is large enough for it to pay. The shader
/// has cells, samples them trilinearly or by B-spline, and takes no channel from a texture map.
TransparencyMapResult markTransparentCells(VolumeShader& shader, int threads);
