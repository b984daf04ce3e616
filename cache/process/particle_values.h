#pragma once

#include "cache/process/half_grid.h"

namespace ParticlesToGrid {

/// Makes `cells` a full grid of the particles' `values`, which are floats or vectors. A cell gets the mean of
/// the particles in it; a box filter and two dilations then spread those means into the empty cells
/// nearby, and the others stay 0. False when memory for the grid runs out; when only the spreading lacks
/// it, that is logged and left out.
template <typename T>
[[nodiscard]] bool spreadParticleValues(const HalfGrid& particles, const T* values,
                                        ZeroedArray<T, int64_t>& cells);

} // namespace ParticlesToGrid
