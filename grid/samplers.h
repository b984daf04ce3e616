#pragma once

#include "grid/channel_proxy.h"

#include <array>

// Points are in cell coordinates: cell (i, j, k) holds the value at (i, j, k). Any point is safe, NaN
// counting as 0. No sampler allocates or keeps state.

/// Samples up to 32 channels of one resolution at `gridPoint`. `out[i]` is written for each present
/// channel whose bit is set in either mask; nothing is written for an empty grid.
///
/// The trilinear samplers average the `weightedMask` channels with channel `weightIndex` as the weight,
/// when it is present; where it has no weight they all become 0, present or not. The other kinds treat
/// both masks alike.
using GridSampler = void (*)(const GridChannelProxy<float>* channels, const Vector& gridPoint, float* out,
                             int count, uint32_t sampleMask, uint32_t weightedMask, int weightIndex);

enum class SamplerKind : int32_t {
    nearest = 0,
    trilinear = 1,
    /// Quadratic over 27 cells. A clamped axis turns linear at its borders, and reads only its first
    /// cell when it has no more than two.
    bSpline = 2,
};

/// Bits 0, 1 and 2 of a wrap mask make x, y and z periodic; the other axes are clamped. The nearest
/// sampler never wraps.
inline constexpr uint32_t wrapMaskCount = 8;

/// Indexed by kind * `wrapMaskCount` + wrap mask.
extern const std::array<GridSampler, 3 * wrapMaskCount> GridSamplerTable;

/// The table's entry. A kind outside the enumeration counts as the nearest one inside it.
inline GridSampler getGridSampler(SamplerKind kind, uint32_t wrapMask = 0) {
    const SamplerKind known = std::clamp(kind, SamplerKind::nearest, SamplerKind::bSpline);
    return GridSamplerTable[static_cast<uint32_t>(known) * wrapMaskCount + wrapMask % wrapMaskCount];
}

/// The trilinear `GridSampler` that is clamped on every axis.
void sampleGridTrilinear(const GridChannelProxy<float>* channels, const Vector& gridPoint, float* out,
                         int count, uint32_t sampleMask, uint32_t weightedMask, int weightIndex);

/// Clamped samplers of colour grids. Both masks select channels alike.
void sampleColorTrilinear(const GridChannelProxy<Color>* channels, const Vector& gridPoint, Color* out,
                          int count, uint32_t maskA, uint32_t maskB);
void sampleColorBSpline(const GridChannelProxy<Color>* channels, const Vector& gridPoint, Color* out,
                        int count, uint32_t maskA, uint32_t maskB);
