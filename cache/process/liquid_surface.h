#pragma once

#include "cache/process/half_grid.h"

namespace ParticlesToGrid {

/// Writes the liquid value of each cell of the full grid: 1 deep inside the liquid and 0 far from it. In
/// between it comes from a fit of the surface to the nearby particles, and may fall below 0. False when
/// memory runs out.
[[nodiscard]] bool fitLiquidSurface(const HalfGrid& particles, float* cells);

} // namespace ParticlesToGrid
