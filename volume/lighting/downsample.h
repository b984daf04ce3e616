#pragma once

#include "volume/volume_shader.h"

#include <optional>

/// The shape of a coarser copy of a grid. Grid point p lies at p / `scale` in it.
struct ReducedGrid {
    /// Grid cells in one reduced cell, and along its edge.
    float volume;
    float scale;
    Vec3i res;

    /// Empty unless `volume` is finite and positive, and gives a number of cells that can be counted.
    static std::optional<ReducedGrid> of(const Vec3i& fullRes, float volume);
};

// These two add to `target`, which has the cells of `reduced`, the mean of the grid cells around each. Cells
// that the cutter removes count as empty. The result does not depend on the number of threads.

/// The light that the fire gives off, times `multiplier`, of the cells where its components add up to more
/// than `threshold`. `callback` may be null; after an abort through it the result is incomplete.
void downsampleEmission(const VolumeShader& shader, const ReducedGrid& reduced, std::span<Color> target,
                        float threshold, float multiplier, int threads, RuxUtils::ProgressCallback* callback);

/// The logarithm of the smoke's transparency per cell, of the cells more opaque than `skipTransp`.
void downsampleExtinction(const VolumeShader& shader, const ReducedGrid& reduced, std::span<float> target,
                          int threads);
