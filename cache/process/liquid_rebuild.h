#pragma once

#include "cache/process/blend.h"

/// Interpolated grids would not match the blended particles of a liquid. When the liquid channel takes part
/// and the result has a system "Liquid" with positions, this makes that channel from them, and with it the
/// colour and the viscosity if they take part and the particles have them. Those then take no further part.
BlendFailure rebuildLiquidGrids(Blend& blend);
